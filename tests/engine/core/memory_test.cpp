/*
 * Exercises the aligned heap: plain, zeroed and forwarded allocation, reallocation, duplication
 * and refusal of oversized requests. Blocks from these functions are all released through
 * Mem_FreeAligned. The tests lean on Mem_GetUsableSize, which may report more than was asked for,
 * and hold the heap to letting the caller use that whole size.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/core/memory.h"

namespace {

// The alignment must not be zero, so callers pass the expected alignment from their table, not the
// requested one, which can be 0.
bool AlignedTo(const void* p, u32 alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment == 0; }

}  // namespace

TEST(AlignedHeap, AlignsToAtLeastThePointerSize) {
    struct Case {
        u32 size, alignment, expected;
    };
    // Requests below 8 are raised to 8, so 0, 2 and 4 all expect 8, while 16, 64 and 4096 stand as
    // given. A size of 0 must still yield a real block.
    const Case cases[] = {{100, 2, 8}, {100, 4, 8}, {100, 16, 16}, {1, 64, 64}, {0, 0, 8}, {7, 4096, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " at " << c.alignment);
        // Plain, zeroed, and through the forwarding adapter, which keeps the plain rule.
        for (int kind = 0; kind < 3; ++kind) {
            const bool zeroed = kind == 1;
            u8* p = static_cast<u8*>(kind == 0   ? Mem_AllocAligned(c.size, c.alignment)
                                     : zeroed    ? Mem_CallocAligned(c.size, c.alignment)
                                                 : Mem_AllocForward(c.size, c.alignment));
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(AlignedTo(p, c.expected));
            u32 usable = Mem_GetUsableSize(p);
            EXPECT_GE(usable, c.size);
            // Bounds the waste per block: with 8-byte pointers, 100 bytes at alignment 16 may
            // report 100 to 131 usable bytes.
            EXPECT_LT(usable, c.size + c.expected + 2 * sizeof(void*));
            if (zeroed) {
                // Zeroing has to reach the end of the usable size, not just the bytes asked for.
                for (u32 i = 0; i < usable; ++i) ASSERT_EQ(p[i], 0) << i;
            }
            std::memset(p, 0x5A, usable);  // the whole usable size belongs to the caller
            Mem_FreeAligned(p);
        }
    }
    // Freeing null must do nothing; a crash here would fail the test.
    Mem_FreeAligned(nullptr);
}

TEST(AlignedHeap, RefusesSizesThatDoNotFitThirtyTwoBits) {
    EXPECT_EQ(Mem_AllocAligned(0xFFFFFFFFu, 16), nullptr);
    EXPECT_EQ(Mem_CallocAligned(0xFFFFFFF0u, 4), nullptr);
    // Here the alignment is what overflows: 32 + 0xFFFFFFF0 wraps to 0x10 in 32 bits, which would
    // pass for a tiny request if the sum were not checked.
    EXPECT_EQ(Mem_AllocAligned(32, 0xFFFFFFF0u), nullptr);
    EXPECT_EQ(Mem_AllocForward(32, 0xFFFFFFF0u), nullptr);
    EXPECT_EQ(Mem_CallocAligned16(0x10000, 0x10000), nullptr);  // count x size wraps in 32 bits
    u8* small = static_cast<u8*>(Mem_CallocAligned16(3, 5));
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(AlignedTo(small, 16));
    EXPECT_GE(Mem_GetUsableSize(small), 15u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(small[i], 0);
    Mem_FreeAligned(small);
}

TEST(AlignedHeap, ReallocateKeepsTheContents) {
    // A null block makes reallocation act as a fresh allocation. The alignment comes before the
    // size.
    u8* p = static_cast<u8*>(Mem_ReallocAligned(nullptr, 16, 100));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AlignedTo(p, 16));
    for (int i = 0; i < 100; ++i) p[i] = static_cast<u8>(i);

    // Shrinking fits where the block is.
    EXPECT_EQ(Mem_ReallocAligned(p, 16, 40), p);

    // The block may move when it grows, so p must not be used after this call succeeds.
    u8* grown = static_cast<u8*>(Mem_ReallocAligned(p, 16, 5000));
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(AlignedTo(grown, 16));
    EXPECT_GE(Mem_GetUsableSize(grown), 5000u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(grown[i], i);

    // The size stays the same and the alignment alone rises, so the contents must survive a move
    // made just for alignment.
    u8* realigned = static_cast<u8*>(Mem_ReallocAligned(grown, 256, 5000));
    ASSERT_NE(realigned, nullptr);
    EXPECT_TRUE(AlignedTo(realigned, 256));
    for (int i = 0; i < 100; ++i) ASSERT_EQ(realigned[i], i);
    Mem_FreeAligned(realigned);
}

TEST(AlignedHeap, FailedReallocationReturnsNullAndKeepsTheOldBlock) {
    u8* p = static_cast<u8*>(Mem_AllocAligned(64, 16));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x33, 64);
    // Results are compared, not assigned to p: on failure the caller still owns the old block and
    // would lose its pointer.
    EXPECT_EQ(Mem_ReallocAligned(p, 16, 0xFFFFFFF8u), nullptr);
    EXPECT_EQ(Mem_ReallocAlignedZero(p, 16, 0xFFFFFFF8u), nullptr);
    EXPECT_EQ(Mem_ReallocAligned16(p, 0xFFFFFFF8u), nullptr);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0x33);
    // Writing the full usable size and then freeing shows that the block is still live after three
    // refusals.
    std::memset(p, 0x44, Mem_GetUsableSize(p));
    Mem_FreeAligned(p);
}

TEST(AlignedHeap, ReallocateZeroClearsOnlyTheGainedBytes) {
    u8* p = static_cast<u8*>(Mem_AllocAligned(30, 8));
    ASSERT_NE(p, nullptr);
    // Gained bytes are counted from the old usable size, not from the 30 requested, because bytes
    // between the two may already hold the caller's data.
    u32 before = Mem_GetUsableSize(p);
    std::memset(p, 0xAB, before);
    u8* q = static_cast<u8*>(Mem_ReallocAlignedZero(p, 8, 300));
    ASSERT_NE(q, nullptr);
    u32 after = Mem_GetUsableSize(q);
    for (u32 i = 0; i < before; ++i) ASSERT_EQ(q[i], 0xAB) << i;
    for (u32 i = before; i < after; ++i) ASSERT_EQ(q[i], 0) << i;
    Mem_FreeAligned(q);

    u8* fresh = static_cast<u8*>(Mem_ReallocAlignedZero(nullptr, 16, 20));
    ASSERT_NE(fresh, nullptr);
    for (u32 i = 0; i < Mem_GetUsableSize(fresh); ++i) ASSERT_EQ(fresh[i], 0);
    Mem_FreeAligned(fresh);
}

TEST(AlignedHeap, DuplicatesBlocksAndTexts) {
    u8* p = static_cast<u8*>(Mem_AllocAligned(20, 32));
    ASSERT_NE(p, nullptr);
    u32 usable = Mem_GetUsableSize(p);
    // The factor 7 makes neighbouring bytes differ, so a shifted or partial copy shows up in the
    // comparison.
    for (u32 i = 0; i < usable; ++i) p[i] = static_cast<u8>(i * 7);
    // No size is passed: the copy takes its length from the block, and covers the whole usable
    // size instead of the 20 bytes requested.
    u8* copy = static_cast<u8*>(Mem_DupAligned(p));
    ASSERT_NE(copy, nullptr);
    EXPECT_GE(Mem_GetUsableSize(copy), usable);
    EXPECT_EQ(std::memcmp(copy, p, usable), 0);
    Mem_FreeAligned(copy);
    Mem_FreeAligned(p);
    EXPECT_EQ(Mem_DupAligned(nullptr), nullptr);

    char* text = Mem_StrDup("Streams\\Flags.cfg");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Streams\\Flags.cfg");
    Mem_FreeAligned(text);
    char* empty = Mem_StrDup("");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    Mem_FreeAligned(empty);
    EXPECT_EQ(Mem_StrDup(nullptr), nullptr);
}
