/*
 * Routes allocations and frees through a replaceable pair of hooks and offers small byte copy and
 * fill helpers. A failed allocation is reported once and then aborts, so callers need no null
 * check.
 */
#include "phbase/memory/physicsmemory.h"

#include <cstdlib>
#include <cstring>

#include "phbase/system/errorreport.h"

namespace {

const char kModulePath[] = "phbase/memory/physicsmemory.cpp";

void* defaultAllocate(size_t size, MemoryClass) {
    // aligned_alloc wants a multiple of the alignment: 20 becomes 32, and 0 is raised to 16.
    size_t rounded = (size + 15) & ~static_cast<size_t>(15);
    if (rounded == 0) rounded = 16;
    return std::aligned_alloc(16, rounded);
}

void defaultFree(void* block, size_t, MemoryClass) { std::free(block); }

const PhysicsMemoryHooks kDefaultHooks = {defaultAllocate, defaultFree};
PhysicsMemoryHooks g_hooks = kDefaultHooks;
bool g_reportingFailure = false;

}  // namespace

namespace PhysicsMemory {

// The hooks are copied, so the caller's struct need not outlive the call. Blocks still live are
// later freed through the new hooks, which must accept them.
void setHooks(const PhysicsMemoryHooks* hooks) { g_hooks = hooks ? *hooks : kDefaultHooks; }

const PhysicsMemoryHooks& getHooks() { return g_hooks; }

const PhysicsMemoryHooks& getDefaultHooks() { return kDefaultHooks; }

void* allocate(size_t size, MemoryClass memoryClass) {
    void* block = g_hooks.allocate(size, memoryClass);
    if (!block) {
        // The report itself may need memory: a second failure stops at once.
        if (g_reportingFailure) std::abort();
        g_reportingFailure = true;
        ErrorReport::reportError("Error", "Physics memory allocation failed", kModulePath, __LINE__);
        // Reached if reportError returns, so a null block never gets to the caller.
        std::abort();
    }
    return block;
}

void deallocate(void* block) {
    if (block) g_hooks.free(block, 0, MEMCLASS_NONE);
}

void deallocateSized(void* block, size_t size, MemoryClass memoryClass) {
    if (block) g_hooks.free(block, size, memoryClass);
}

i32 copy(void* dst, const void* src, i32 count) {
    if (count > 0) std::memcpy(dst, src, static_cast<size_t>(count));
    return count;
}

void set(void* dst, u8 value, i32 count) {
    if (count > 0) std::memset(dst, value, static_cast<size_t>(count));
}

void copyBytes(void* dst, const void* src, i32 count) {
    u8* d = static_cast<u8*>(dst);
    const u8* s = static_cast<const u8*>(src);
    // With dst one byte past src, copying 3 bytes of "abcd" leaves "aaaa".
    for (i32 i = 0; i < count; ++i) d[i] = s[i];
}

}  // namespace PhysicsMemory
