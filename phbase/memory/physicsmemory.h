#pragma once
// The physics library's allocator. Every block comes from the memory hooks,
// which receive the size and memory class of each allocation and of each
// sized free. The default hooks are a 16-byte aligned heap; the engine
// installs its own.
#include <cstddef>

#include "base/types.h"
#include "phbase/memory/memoryclass.h"

struct PhysicsMemoryHooks {
    // Returns a block of at least size bytes, 16-byte aligned, or null.
    void* (*allocate)(size_t size, MemoryClass memoryClass);
    // Frees a block from allocate. size is 0 and memoryClass MEMCLASS_NONE
    // when the caller frees without knowing them.
    void (*free)(void* block, size_t size, MemoryClass memoryClass);
};

namespace PhysicsMemory {

// The hooks in use; setHooks with null restores the default ones.
void setHooks(const PhysicsMemoryHooks* hooks);
// No step of the game reads the hooks back (the engine only installs its
// own); tests do.
const PhysicsMemoryHooks& getHooks();
const PhysicsMemoryHooks& getDefaultHooks();

// A 16-byte aligned block. Running out of memory is reported as an error,
// which stops the program: callers never see null.
void* allocate(size_t size, MemoryClass memoryClass);
// Null is ignored. No step of the game frees without the size and class
// (the library's objects free through deallocateSized); tests do.
void deallocate(void* block);
void deallocateSized(void* block, size_t size, MemoryClass memoryClass);

// Byte copies and fills; nothing happens for a count of 0 or less.
i32 copy(void* dst, const void* src, i32 count);
void set(void* dst, u8 value, i32 count);
// Forward byte-by-byte copy: overlapping ranges repeat the source pattern.
// No step of the game copies so (the library copies with copy); tests do.
void copyBytes(void* dst, const void* src, i32 count);

}  // namespace PhysicsMemory
