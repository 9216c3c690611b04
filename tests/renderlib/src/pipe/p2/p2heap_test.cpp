/*
 * Drives the pipeline heap through its functions and checks its bookkeeping directly in the block
 * headers and the free-entry array. The fixture holds the current heap in heap_. Headers take 32
 * bytes and three of them are overhead, so an unused heap of 1024 bytes offers 928. Tests
 * allocate, free in chosen orders, then compare entry counts and sizes with such figures.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "renderlib/src/engine.h"
#include "renderlib/src/pipe/p2/p2heap.h"
#include "renderlib/src/startedengine.h"

namespace {

class Heap : public StartedEngine {
protected:
    // The heap goes before the engine whose memory functions it uses. heap_ may be null here, as
    // one test never calls Make and another clears the pointer.
    void TearDown() override {
        PipelineHeapDestroy(heap_);
        StartedEngine::TearDown();
    }

    // Overwrites heap_ without destroying what it held, so a second call in one test needs a
    // PipelineHeapDestroy first.
    PipelineHeap* Make(std::size_t size) {
        heap_ = PipelineHeapCreate(size);
        return heap_;
    }

    // Free bytes of the one free block the heap holds when nothing is used.
    std::size_t Whole() const { return heap_->superBlockSize - 3 * sizeof(PipelineHeapBlockHeader); }

    // Every free entry's block points back at it, and the sizes agree.
    void ExpectEntriesConsistent() const {
        for (u32 i = 0; i < heap_->entriesUsed; ++i) {
            const PipelineHeapFreeEntry& entry = heap_->freeEntries[i];
            EXPECT_EQ(entry.block->freeEntry, &entry);
            EXPECT_EQ(entry.block->size, entry.size);
        }
    }

    PipelineHeap* heap_ = nullptr;
};

TEST_F(Heap, SizesAreRoundedUpFromAKilobyte) {
    // Smaller requests are raised to 1024 and larger ones to a multiple of 32: 1025 becomes 33 *
    // 32 = 1056.
    const struct {
        std::size_t asked;
        std::size_t size;
    } cases[] = {{0, 1024}, {1000, 1024}, {1024, 1024}, {1025, 1056}, {4096, 4096}};
    for (const auto& c : cases) {
        PipelineHeap* heap = PipelineHeapCreate(c.asked);
        ASSERT_NE(heap, nullptr);
        EXPECT_EQ(heap->superBlockSize, c.size) << c.asked;
        ASSERT_EQ(heap->entriesUsed, 1u);
        EXPECT_EQ(heap->freeEntries[0].size, c.size - 96) << c.asked;
        EXPECT_EQ(heap->dirty, 0);
        PipelineHeapDestroy(heap);
    }
}

TEST_F(Heap, BlocksAre32ByteAlignedAndMarkTheHeapDirty) {
    Make(1024);
    void* a = PipelineHeapAlloc(heap_, 1);
    void* b = PipelineHeapAlloc(heap_, 33);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 32, 0u);
    // One byte takes a full 32-byte unit and b's header another 32, hence 64.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) - reinterpret_cast<std::uintptr_t>(a), 64u);
    EXPECT_EQ(heap_->dirty, 1);
    EXPECT_EQ(PipelineHeapAlloc(heap_, 2048), nullptr);
}

TEST_F(Heap, NeighboursMergeInEitherOrder) {
    for (bool firstThenSecond : {true, false}) {
        Make(1024);
        void* a = PipelineHeapAlloc(heap_, 64);
        void* b = PipelineHeapAlloc(heap_, 64);
        void* c = PipelineHeapAlloc(heap_, 64);
        // c stays in use and keeps the merged block away from the free rest. Freeing a first makes
        // b join backwards; the other order makes a join forwards.
        PipelineHeapFree(heap_, firstThenSecond ? a : b);
        PipelineHeapFree(heap_, firstThenSecond ? b : a);
        // One free block for a and b (one header absorbed), and the rest.
        ASSERT_EQ(heap_->entriesUsed, 2u);
        auto* merged = reinterpret_cast<PipelineHeapBlockHeader*>(static_cast<u8*>(a) - 32);
        ASSERT_NE(merged->freeEntry, nullptr);
        EXPECT_EQ(merged->size, 64u + 64u + 32u);
        EXPECT_EQ(merged->next, reinterpret_cast<PipelineHeapBlockHeader*>(static_cast<u8*>(c) - 32));
        ExpectEntriesConsistent();

        // c joins both neighbours: the heap is one block again.
        PipelineHeapFree(heap_, c);
        // The merged 160, c's header and 64 bytes, the next header and the remaining 640 add up to
        // 160 + 32 + 64 + 32 + 640 = 928.
        ASSERT_EQ(heap_->entriesUsed, 1u);
        EXPECT_EQ(heap_->freeEntries[0].size, Whole());
        ExpectEntriesConsistent();
        PipelineHeapDestroy(heap_);
        heap_ = nullptr;
    }
}

TEST_F(Heap, ManyFreeBlocksGrowTheEntryArrayAndStillMerge) {
    Make(4096);
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i) blocks.push_back(PipelineHeapAlloc(heap_, 32));
    // The odd blocks, still in use, keep the ten freed ones apart, so with the rest there are 11
    // entries. Growing may move the array, and each block's freeEntry must then point into the new
    // one.
    for (int i = 0; i < 20; i += 2) PipelineHeapFree(heap_, blocks[i]);
    EXPECT_EQ(heap_->entriesUsed, 11u);
    EXPECT_EQ(heap_->entriesAlloced, 16u);
    ExpectEntriesConsistent();
    for (int i = 1; i < 20; i += 2) PipelineHeapFree(heap_, blocks[i]);
    ASSERT_EQ(heap_->entriesUsed, 1u);
    EXPECT_EQ(heap_->freeEntries[0].size, Whole());
    ExpectEntriesConsistent();
}

TEST_F(Heap, ResetDropsEveryBlock) {
    Make(1024);
    for (int i = 0; i < 5; ++i) PipelineHeapAlloc(heap_, 100);
    EXPECT_EQ(PipelineHeapReset(heap_), 1);
    EXPECT_EQ(heap_->dirty, 0);
    ASSERT_EQ(heap_->entriesUsed, 1u);
    EXPECT_EQ(heap_->freeEntries[0].size, Whole());
    // An exact fit must succeed, which shows that no space was lost to the five dropped blocks.
    EXPECT_NE(PipelineHeapAlloc(heap_, Whole()), nullptr);
}

TEST_F(Heap, AFreeWithoutRoomForItsEntryKeepsTheBlockUntilReset) {
    Make(4096);
    std::vector<void*> blocks;
    for (int i = 0; i < 17; ++i) blocks.push_back(PipelineHeapAlloc(heap_, 32));
    // Every entry of the first array in use: the last free needs a larger one.
    for (int i = 0; i < 14; i += 2) PipelineHeapFree(heap_, blocks[i]);
    // Seven freed blocks and the rest fill all 8 entries. Block 14 lies between the used blocks 13
    // and 15, so it cannot merge and needs a ninth.
    ASSERT_EQ(heap_->entriesUsed, heap_->entriesAlloced);
    const MemoryFunctions memory = engineInstance->memoryFuncs;
    engineInstance->memoryFuncs.realloc = [](void*, std::size_t) -> void* { return nullptr; };
    PipelineHeapFree(heap_, blocks[14]);
    engineInstance->memoryFuncs = memory;
    EXPECT_EQ(TakeError(), CoreError(ErrOutOfMemory));
    EXPECT_EQ(heap_->entriesUsed, heap_->entriesAlloced);
    ExpectEntriesConsistent();
    // Freeing it again once there is memory works; so does freeing twice.
    PipelineHeapFree(heap_, blocks[14]);
    PipelineHeapFree(heap_, blocks[14]);
    ExpectEntriesConsistent();
    EXPECT_EQ(PipelineHeapReset(heap_), 1);
    EXPECT_EQ(heap_->freeEntries[0].size, Whole());
}

}  // namespace
