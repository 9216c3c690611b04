// The physics library's memory comes from the engine's aligned heap.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/memory.h"
#include "engine/physics/physicsmemory.h"
#include "engine/physics/physicsworld.h"
#include "phbase/memory/physicsmemory.h"

namespace {

// The remainder test takes alignments that are not powers of two as well; address 0x1010 passes
// for 16 but not for 64.
bool AlignedTo(const void* block, std::uintptr_t alignment) {
    return reinterpret_cast<std::uintptr_t>(block) % alignment == 0;
}

TEST(PhysicsMemory, TheLibraryAllocatesFromTheEngineHeap) {
    Physics_InitMemory();
    for (MemoryClass memoryClass : {MEMCLASS_BODY, MEMCLASS_NONE}) {
        void* block = PhysicsMemory::allocate(100, memoryClass);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(AlignedTo(block, 16));
        // The heap may round a request up, so the usable size is only bounded from below.
        EXPECT_GE(Mem_GetUsableSize(block), 100u) << "an engine heap block";
        // The sized release gets the same size and class as the allocation.
        PhysicsMemory::deallocateSized(block, 100, memoryClass);
    }
    for (u32 alignment : {4u, 16u, 64u}) {
        void* block = Physics_MemAlloc(24, alignment);
        EXPECT_TRUE(AlignedTo(block, alignment)) << alignment;
        Physics_MemFree(block);
    }
    // Freeing null must do nothing.
    Physics_MemFree(nullptr);
    Physics_Shutdown();
}

}  // namespace
