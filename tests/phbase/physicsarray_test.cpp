#include <gtest/gtest.h>

#include "phbase/container/physicsarray.h"
#include "phbase/countingmemory.h"

namespace {

TEST(PhysicsArray, StartsEmptyWithoutStorageAndGrowsByDoubling) {
    CountingMemory memory;
    {
        PhysicsArray<i32> a;
        EXPECT_EQ(a.getCapacityWord(), 0x80000000u);
        EXPECT_EQ(a.getSize(), 0);
        const u32 expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
        for (i32 i = 0; i < 9; ++i) {
            a.pushBack(i * 10);
            EXPECT_EQ(a.getCapacity(), expected[i]) << "after " << i + 1 << " elements";
            EXPECT_TRUE(a.ownsStorage());
        }
        for (i32 i = 0; i < 9; ++i) EXPECT_EQ(a[i], i * 10);
    }
    // Every storage block went back with its capacity x element size, class 4.
    EXPECT_TRUE(memory.live.empty());
    EXPECT_EQ(memory.mismatchedFrees, 0);
    for (u32 capacity : {1u, 2u, 4u, 8u, 16u}) EXPECT_EQ(memory.countFrees(capacity * 4, MEMCLASS_ARRAY), 1);
}

TEST(PhysicsArray, StorageItDoesNotOwnIsNeverFreed) {
    CountingMemory memory;
    i32 buffer[3] = {7, 8, 9};
    {
        PhysicsArray<i32> a(buffer, 3);
        EXPECT_EQ(a.getCapacityWord(), 0x80000003u);
        EXPECT_FALSE(a.ownsStorage());
        a.pushBack(1);
        a.pushBack(2);
        a.pushBack(3);
        EXPECT_TRUE(memory.allocations.empty());
        // Growth past the buffer copies into owned storage and leaves the buffer as it was.
        a.pushBack(4);
        EXPECT_TRUE(a.ownsStorage());
        EXPECT_EQ(a.getCapacity(), 6u);
        EXPECT_EQ(a[0], 1);
        EXPECT_EQ(a[3], 4);
        EXPECT_EQ(buffer[2], 3);
        EXPECT_TRUE(memory.frees.empty());
    }
    ASSERT_EQ(memory.frees.size(), 1u);
    EXPECT_EQ(memory.frees[0], (MemoryRecord{6 * 4, MEMCLASS_ARRAY}));
    EXPECT_TRUE(memory.live.empty());
    // An array over a buffer that never grows frees nothing.
    {
        PhysicsArray<i32> b(buffer, 3);
        b.pushBack(5);
    }
    EXPECT_EQ(memory.frees.size(), 1u);
}

TEST(PhysicsArray, RemovalKeepsOrderOrSwapsInTheLast) {
    PhysicsArray<int> a;
    for (int v : {1, 2, 3, 4, 5}) a.pushBack(v);
    a.removeAt(1);
    EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{1, 3, 4, 5}));
    a.removeAtSwap(0);
    EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{5, 3, 4}));
    EXPECT_TRUE(a.remove(3));
    EXPECT_FALSE(a.remove(42));
    EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{5, 4}));
    // Appending an element of the array itself while it grows.
    a.pushBack(a[0]);
    a.pushBack(a[2]);
    EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{5, 4, 5, 5}));
}

}  // namespace
