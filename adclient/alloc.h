#pragma once
// Every allocation of the advertising client goes through three hooks,
// which hold the C runtime's malloc, realloc and free.
#include <cstddef>
#include <new>

struct AdcAllocHooks {
    void* (*allocate)(std::size_t size);
    void* (*resize)(void* block, std::size_t size);
    void (*release)(void* block);
};

// Puts other hooks in; null puts the C runtime's back. Only while the client
// holds no block, since a block goes back through the hooks it came from.
// The game keeps the C runtime's functions; only tests set others, to watch
// the client's allocations.
void Adc_SetAllocHooks(const AdcAllocHooks* hooks);

void* Adc_Alloc(std::size_t size);
// Zero-filled count * size bytes; null when the product overflows.
void* Adc_Calloc(std::size_t count, std::size_t size);
void* Adc_Realloc(void* block, std::size_t size);
void Adc_Free(void* block);
// A heap copy of text; null for null text or a failed allocation.
char* Adc_StrDup(const char* text);

// Base of the client's classes: their objects live on the client's heap.
// A failed allocation makes the new-expression give null.
struct AdcHeapObject {
    static void* operator new(std::size_t size) noexcept { return Adc_Alloc(size); }
    static void operator delete(void* block) noexcept { Adc_Free(block); }
};

// An allocator for the standard containers a client routine uses for its
// temporaries, so that they too come from the hooks.
template <typename T>
struct AdcAllocator {
    using value_type = T;
    AdcAllocator() = default;
    template <typename U>
    AdcAllocator(const AdcAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        void* block = n <= static_cast<std::size_t>(-1) / sizeof(T) ? Adc_Alloc(n * sizeof(T)) : nullptr;
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { Adc_Free(block); }
    template <typename U>
    bool operator==(const AdcAllocator<U>&) const noexcept {
        return true;
    }
};
