#pragma once
// Root of every physics-library class. An object made with phNew knows the
// size and memory class it was allocated with, and `delete` frees it through
// the physics allocator with both. Objects that live on the stack, inside
// another object or in a container of values (copies included) have size 0
// and are only destroyed by `delete`.
#include <new>
#include <utility>

#include "base/types.h"
#include "phbase/memory/memoryclass.h"
#include "phbase/memory/physicsmemory.h"

class PhysicsRoot {
public:
    constexpr PhysicsRoot() = default;
    virtual ~PhysicsRoot() = default;

    // A copy is a new object: it was not allocated with the original's size.
    PhysicsRoot(const PhysicsRoot&) {}
    PhysicsRoot& operator=(const PhysicsRoot&) { return *this; }

    // No step of the game uses these; tests do.
    u32 getAllocationSize() const { return m_allocationSize; }
    MemoryClass getMemoryClass() const { return m_memoryClass; }
    // Written by the code that allocated the object, right after construction.
    void setAllocation(u32 size, MemoryClass memoryClass) {
        m_allocationSize = size;
        m_memoryClass = memoryClass;
    }

    // Objects are made with phNew (or constructed in place), never with a
    // plain `new`.
    static void* operator new(size_t) = delete;
    static void* operator new(size_t, void* place) noexcept { return place; }
    void operator delete(PhysicsRoot* object, std::destroying_delete_t);

private:
    u32 m_allocationSize = 0;
    MemoryClass m_memoryClass = MEMCLASS_NONE;
};

// Allocates a T of the given memory class, constructs it and records its size.
template <class T, class... Args>
T* phNew(MemoryClass memoryClass, Args&&... args) {
    static_assert(alignof(T) <= 16, "the physics allocator aligns to 16 bytes");
    void* block = PhysicsMemory::allocate(sizeof(T), memoryClass);
    T* object = ::new (block) T(std::forward<Args>(args)...);
    static_cast<PhysicsRoot*>(object)->setAllocation(static_cast<u32>(sizeof(T)), memoryClass);
    return object;
}
