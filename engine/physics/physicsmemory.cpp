/*
 * Serves the physics library's allocations from the engine's aligned heap through a table of two
 * hooks. Install them before the library allocates, since a block must return to the heap it came
 * from.
 */
#include "engine/physics/physicsmemory.h"

#include "engine/core/memory.h"
#include "phbase/memory/physicsmemory.h"

namespace {

constexpr size_t kMaxBlock = 0xFFFFFFFFu;

// The library's blocks are 16-byte aligned; the singleton registry's (no
// memory class) come through the 16-byte entry.
void* AllocateHook(size_t size, MemoryClass memoryClass) {
    // The engine takes 32-bit sizes; without this test 0x100000010 would be cut to 16 bytes.
    if (size > kMaxBlock) return nullptr;
    const u32 n = static_cast<u32>(size);
    return memoryClass == MEMCLASS_NONE ? Physics_MemAlloc16(n) : Physics_MemAlloc(n, 16);
}

void FreeHook(void* block, size_t, MemoryClass) { Physics_MemFree(block); }

const PhysicsMemoryHooks kEngineHooks = {AllocateHook, FreeHook};

}  // namespace

void* Physics_MemAlloc(u32 size, u32 alignment) { return Mem_AllocAligned(size, alignment); }

void Physics_MemFree(void* block) {
    if (block) Mem_FreeAligned(block);
}

void* Physics_MemAlloc16(u32 size) { return Mem_AllocAligned(size, 16); }

void Physics_FreeTrackedMemory() {}

void Physics_InstallMemoryHooks() { PhysicsMemory::setHooks(&kEngineHooks); }
