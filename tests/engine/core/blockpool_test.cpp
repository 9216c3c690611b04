/*
 * Exercises a pool of equal-sized blocks: how slots are sized, how chunks grow, how freed slots
 * are reused, and how blocks are walked, trimmed and released. The tests read the pool's own
 * fields beside the results of its calls, and InChunk tells which chunk a block came from. The
 * byte total covers all pools together, so tests that check it take a baseline first and compare
 * differences. Pools are also linked to one another, which is why each test releases those it
 * creates.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/blockpool.h"

namespace {

// Chunk n of a growing pool has 1 << n slots, so chunk 2 has four; a fixed pool has one chunk of
// its full capacity. The chunk must exist, as its start address is read without a check on
// chunkCount.
bool InChunk(const BlockPool* pool, u32 chunk, const void* block) {
    const u8* p = static_cast<const u8*>(block);
    u32 slots = pool->fixedCapacity ? pool->fixedCapacity : 1u << chunk;
    return p >= pool->chunks[chunk] && p < pool->chunks[chunk] + u64{slots} * pool->slotSize;
}

struct Record {
    u32 id;
    u8 payload[36];
};

}  // namespace

TEST(BlockPool, SlotSizesOnSixtyFourBits) {
    struct Case {
        u32 blockSize, alignment, slotSize, headerSize;
    };
    // The header is as large as the alignment, which is at least 8, and header plus block is
    // rounded up to that alignment. For 168 at 16: 16 + 168 = 184, rounded up to 192. For 12 at 4:
    // 8 + 12 = 20, rounded up to 24.
    const Case cases[] = {
        {56, 4, 64, 8}, {56, 0, 64, 8}, {168, 16, 192, 16}, {1, 8, 16, 8}, {12, 4, 24, 8}, {64, 64, 128, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blockSize << " at " << c.alignment);
        BlockPool* pool = BlockPool_Create(c.blockSize, c.alignment);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->slotSize, c.slotSize);
        EXPECT_EQ(pool->headerSize, c.headerSize);
        EXPECT_EQ(pool->chunkCount, 0u);
        void* block = BlockPool_Alloc(pool);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % pool->alignment, 0u);
        // Writes to the end of the slot, past the size asked for where rounding left room: 24 - 8
        // = 16 bytes for a block of 12.
        std::memset(block, 0xEE, pool->slotSize - pool->headerSize);
        BlockPool_Release(pool);
    }
    // With a 16 byte header the size reaches 2^32, which wraps to 0 in 32 bits, so creation has to
    // fail rather than make tiny slots.
    EXPECT_EQ(BlockPool_Create(0xFFFFFFF0u, 16), nullptr);
}

TEST(BlockPool, GrowingPoolUsesChunksOfOneTwoAndFourSlots) {
    BlockPool* pool = BlockPool_Create(sizeof(Record), 0);
    ASSERT_NE(pool, nullptr);
    std::vector<void*> blocks;
    // The chunks hold 1, 3 and 7 slots in total, so a new one is added at the first, second and
    // fourth allocation.
    const u32 chunksAfter[] = {1, 2, 2, 3, 3, 3, 3};
    for (u32 expected : chunksAfter) {
        blocks.push_back(BlockPool_Alloc(pool));
        ASSERT_NE(blocks.back(), nullptr);
        EXPECT_EQ(pool->chunkCount, expected);
    }
    EXPECT_TRUE(InChunk(pool, 0, blocks[0]));
    EXPECT_TRUE(InChunk(pool, 1, blocks[1]) && InChunk(pool, 1, blocks[2]));
    for (int i = 3; i < 7; ++i) EXPECT_TRUE(InChunk(pool, 2, blocks[i]));
    // Within a chunk allocation runs from its end towards its start.
    EXPECT_GT(blocks[1], blocks[2]);
    EXPECT_GT(blocks[3], blocks[6]);
    EXPECT_EQ(BlockPool_Count(pool), 7u);
    BlockPool_Release(pool);
}

TEST(BlockPool, BlocksComeBackZeroedAndFreeingTwiceChangesNothing) {
    BlockPool* pool = BlockPool_Create(sizeof(Record), 0);
    auto* a = static_cast<Record*>(BlockPool_Alloc(pool));
    auto* b = static_cast<Record*>(BlockPool_Alloc(pool));
    ASSERT_TRUE(a && b);
    std::memset(a, 0xFF, sizeof(Record));
    BlockPool_Free(pool, a);
    BlockPool_Free(pool, a);
    EXPECT_EQ(BlockPool_Count(pool), 1u);
    auto* again = static_cast<Record*>(BlockPool_Alloc(pool));
    EXPECT_EQ(again, a);
    for (u8 byte : again->payload) ASSERT_EQ(byte, 0);
    EXPECT_EQ(again->id, 0u);
    // The second free did not put the slot on the free list twice.
    void* next = BlockPool_Alloc(pool);
    // Three slots exist by now, one in chunk 0 and two in chunk 1, so this must be the third.
    EXPECT_NE(next, a);
    EXPECT_NE(next, b);
    EXPECT_EQ(BlockPool_Count(pool), 3u);
    BlockPool_Free(pool, nullptr);
    BlockPool_Release(pool);
}

TEST(BlockPool, FixedCapacityIsOneChunkSetBeforeTheFirstAllocation) {
    BlockPool* pool = BlockPool_Create(sizeof(Record), 16);
    // The chunk is allocated here and not by the first BlockPool_Alloc, so chunkCount is already
    // 1.
    EXPECT_EQ(BlockPool_SetCapacity(pool, 8), 1u);
    EXPECT_EQ(pool->chunkCount, 1u);
    for (int i = 0; i < 8; ++i) ASSERT_NE(BlockPool_Alloc(pool), nullptr) << i;
    // A full fixed pool returns null instead of adding a chunk.
    EXPECT_EQ(BlockPool_Alloc(pool), nullptr);
    EXPECT_EQ(BlockPool_Count(pool), 8u);
    BlockPool_Release(pool);

    BlockPool* growing = BlockPool_Create(sizeof(Record), 0);
    ASSERT_NE(BlockPool_Alloc(growing), nullptr);
    // Once a chunk exists the capacity can't be fixed. The refusal changes nothing, and the pool
    // goes on growing.
    EXPECT_EQ(BlockPool_SetCapacity(growing, 8), 0u);
    EXPECT_EQ(growing->fixedCapacity, 0u);
    EXPECT_EQ(growing->chunkCount, 1u);
    ASSERT_NE(BlockPool_Alloc(growing), nullptr);
    EXPECT_EQ(growing->chunkCount, 2u);
    BlockPool_Release(growing);
}

namespace {

struct Walk {
    std::vector<u32> seen;
    // Zero walks to the end, because the records are numbered from 1.
    u32 stopAt = 0;
    BlockPool* freeFrom = nullptr;
};

// A nonzero result ends the walk, and BlockPool_Iterate then returns that block. The id is read
// before the block may be freed, so the result doesn't depend on freed memory.
u32 Visit(void* block, void* arg) {
    auto* walk = static_cast<Walk*>(arg);
    u32 id = static_cast<Record*>(block)->id;
    walk->seen.push_back(id);
    if (walk->freeFrom) BlockPool_Free(walk->freeFrom, block);
    return id == walk->stopAt;
}

}  // namespace

TEST(BlockPool, IterateVisitsBlocksInUseInChunkAndAddressOrder) {
    BlockPool* pool = BlockPool_Create(sizeof(Record), 0);
    Record* records[7];
    for (u32 i = 0; i < 7; ++i) {
        records[i] = static_cast<Record*>(BlockPool_Alloc(pool));
        records[i]->id = i + 1;
    }
    BlockPool_Free(pool, records[4]);

    Walk all;
    EXPECT_EQ(BlockPool_Iterate(pool, Visit, &all), nullptr);
    // Chunk 0 holds 1; chunk 1 holds 3 then 2; chunk 2 holds 7, 6, (5 freed), 4.
    EXPECT_EQ(all.seen, (std::vector<u32>{1, 3, 2, 7, 6, 4}));

    Walk early;
    early.stopAt = 2;
    EXPECT_EQ(BlockPool_Iterate(pool, Visit, &early), records[1]);
    EXPECT_EQ(early.seen, (std::vector<u32>{1, 3, 2}));

    Walk releasing;
    releasing.freeFrom = pool;
    // The callback may free the block it is visiting without the walk losing its place: all six
    // remaining blocks are still reached.
    EXPECT_EQ(BlockPool_Iterate(pool, Visit, &releasing), nullptr);
    EXPECT_EQ(releasing.seen.size(), 6u);
    EXPECT_EQ(BlockPool_Count(pool), 0u);
    BlockPool_Release(pool);
}

TEST(BlockPool, TrimFreesTrailingEmptyChunks) {
    u64 baseline = BlockPool_GetTotalBytes();
    BlockPool* pool = BlockPool_Create(sizeof(Record), 0);
    void* blocks[15];
    for (void*& b : blocks) b = BlockPool_Alloc(pool);
    EXPECT_EQ(pool->chunkCount, 4u);
    u64 full = BlockPool_GetTotalBytes();
    // Fifteen blocks fill chunks of 1, 2, 4 and 8 slots exactly. The total counts the pool
    // structure and the slots, with nothing extra for each chunk.
    EXPECT_EQ(full - baseline, sizeof(BlockPool) + 15u * pool->slotSize);

    // Empty the last chunk (8 slots) and the first; chunk 2 keeps one block.
    for (int i = 7; i < 15; ++i) BlockPool_Free(pool, blocks[i]);
    BlockPool_Free(pool, blocks[0]);
    for (int i = 4; i < 7; ++i) BlockPool_Free(pool, blocks[i]);
    // Chunk 0 is empty too, but it stays because later chunks are in use; only empty chunks at the
    // end go. Blocks 1, 2 and 3 remain.
    BlockPool_Trim(pool, 0);
    EXPECT_EQ(pool->chunkCount, 3u);
    EXPECT_EQ(full - BlockPool_GetTotalBytes(), 8u * pool->slotSize);
    EXPECT_EQ(BlockPool_Count(pool), 3u);

    // No slot of the freed chunk stays on the free list.
    std::vector<void*> refill;
    // Four slots are free, one in chunk 0 and three in chunk 2, so the fifth allocation has to add
    // a chunk again.
    for (int i = 0; i < 4; ++i) {
        refill.push_back(BlockPool_Alloc(pool));
        EXPECT_TRUE(InChunk(pool, 0, refill.back()) || InChunk(pool, 2, refill.back()));
    }
    EXPECT_EQ(pool->chunkCount, 3u);
    void* grown = BlockPool_Alloc(pool);
    EXPECT_EQ(pool->chunkCount, 4u);
    EXPECT_TRUE(InChunk(pool, 3, grown));

    // With 1 every chunk goes, even those with blocks in use, so all earlier block pointers are
    // dead. The pool itself stays usable.
    BlockPool_Trim(pool, 1);
    EXPECT_EQ(pool->chunkCount, 0u);
    EXPECT_EQ(BlockPool_Count(pool), 0u);
    EXPECT_EQ(BlockPool_GetTotalBytes() - baseline, sizeof(BlockPool));
    EXPECT_NE(BlockPool_Alloc(pool), nullptr);
    BlockPool_Release(pool);
    EXPECT_EQ(BlockPool_GetTotalBytes(), baseline);
}

TEST(BlockPool, ReleaseFreesThePoolWithTheLastReference) {
    u64 baseline = BlockPool_GetTotalBytes();
    BlockPool* older = BlockPool_Create(8, 0);
    BlockPool* pool = BlockPool_Create(8, 0);
    // A new pool goes to the front of the list, so the older one follows it.
    EXPECT_EQ(pool->next, older);
    EXPECT_EQ(older->previous, pool);
    BlockPool_Alloc(pool);
    BlockPool_AddRef(pool);
    // Returns the references left, and the pool still allocates until that count is 0. Blocks
    // never freed go with the pool.
    EXPECT_EQ(BlockPool_Release(pool), 1u);
    EXPECT_NE(BlockPool_Alloc(pool), nullptr);
    EXPECT_EQ(BlockPool_Release(pool), 0u);
    EXPECT_EQ(older->previous, nullptr);
    EXPECT_EQ(BlockPool_Release(older), 0u);
    EXPECT_EQ(BlockPool_GetTotalBytes(), baseline);
    EXPECT_EQ(BlockPool_Release(nullptr), 0u);
}
