#include <gtest/gtest.h>

#include <cstdlib>

#include "renderlib/src/plcore/resheap.h"

namespace {

class ArenaHeap : public ::testing::Test {
protected:
    void TearDown() override { std::free(memory_); }
    ResHeap* Make(std::size_t bytes) {
        memory_ = std::aligned_alloc(32, 4096);
        return ResHeapInit(memory_, bytes);
    }
    u8* Bytes(void* p) { return static_cast<u8*>(p); }
    void* memory_ = nullptr;
};

TEST_F(ArenaHeap, OneBlockSpansTheAlignedMemory) {
    ResHeap* heap = Make(1024);
    ASSERT_NE(heap, nullptr);
    // The descriptor takes the first 32 bytes, the first header the next 32.
    EXPECT_EQ(heap->maxPayload, 1024u - 64u);
    void* all = ResHeapAlloc(heap, 960);
    EXPECT_EQ(Bytes(all), Bytes(memory_) + 64);
    EXPECT_EQ(ResHeapAlloc(heap, 1), nullptr);
    ResHeapFree(all);
    EXPECT_EQ(ResHeapAlloc(heap, 961), nullptr);
    EXPECT_EQ(ResHeapAlloc(heap, 960), all);
}

TEST_F(ArenaHeap, TooLittleMemoryHoldsNoHeap) {
    EXPECT_EQ(Make(95), nullptr);
    std::free(memory_);
    EXPECT_NE(Make(96), nullptr);
}

TEST_F(ArenaHeap, BestFitSplitsOnlyWithMoreThan64BytesToSpare) {
    struct Case {
        std::size_t hole;
        bool split;
    };
    for (const Case& c : {Case{160, false}, Case{192, true}}) {
        SCOPED_TRACE(c.hole);
        ResHeap* heap = Make(2048);
        void* hole = ResHeapAlloc(heap, c.hole);
        ASSERT_NE(ResHeapAlloc(heap, 32), nullptr);  // keeps the hole from merging with the rest
        ResHeapFree(hole);
        // The smaller hole fits better than the rest of the heap.
        ASSERT_EQ(ResHeapAlloc(heap, 96), hole);
        void* next = ResHeapAlloc(heap, 32);
        EXPECT_EQ(next == Bytes(hole) + 96 + 32, c.split);
        std::free(memory_);
        memory_ = nullptr;
    }
}

TEST_F(ArenaHeap, FreedNeighboursMerge) {
    ResHeap* heap = Make(2048);
    void* a = ResHeapAlloc(heap, 64);
    void* b = ResHeapAlloc(heap, 64);
    void* c = ResHeapAlloc(heap, 64);
    ASSERT_NE(ResHeapAlloc(heap, 32), nullptr);
    ResHeapFree(a);
    ResHeapFree(c);
    ResHeapFree(b);
    // Three payloads and the two headers between them.
    EXPECT_EQ(ResHeapAlloc(heap, 3 * 64 + 2 * 32), a);
}

}  // namespace
