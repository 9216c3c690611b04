/*
 * Checks the growing array: how its capacity follows the entries added, who owns its memory, and
 * how it stands after a failed allocation. The engine is initialized with counting memory
 * functions but not started, which is enough for these lists. Failures are forced by limiting the
 * number of allocations that succeed.
 */
#include <gtest/gtest.h>

#include "../fakedevice.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/growlist.h"

namespace {

class GrowLists : public ::testing::Test {
protected:
    void SetUp() override {
        memory = CountingMemory::Functions();
        ASSERT_EQ(EngineInit(&memory, 0, 0), 1);
    }
    void TearDown() override { EngineUnwind(); }
    MemoryFunctions memory;
};

TEST_F(GrowLists, GrowsByAQuarterPlusWhatIsAdded) {
    struct Case {
        i32 first;   // entries added one by one
        i32 second;  // entries then added at once
        i32 capacity;
    };
    // Capacity starts at 20. Single adds enlarge a full array by a quarter: 20 to 25, then 25 + 6
    // = 31. Adding several at once grows by a quarter plus their number, and already does so when
    // they would fill the array exactly: 19 fit, but 20 give 20 + 5 + 20 = 45.
    const Case cases[] = {
        {20, 0, 20}, {21, 0, 25}, {26, 0, 31}, {20, 10, 35}, {0, 19, 20}, {0, 20, 45}, {5, 30, 55},
    };
    for (const Case& c : cases) {
        GrowList* list = GrowListCreate(sizeof(i32));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->capacity, 20);
        for (i32 i = 0; i < c.first; ++i) *static_cast<i32*>(GrowListAddEntry(list)) = i;
        if (c.second > 0) {
            auto* block = static_cast<i32*>(GrowListAddEntries(list, c.second));
            ASSERT_NE(block, nullptr);
            for (i32 i = 0; i < c.second; ++i) block[i] = c.first + i;
        }
        EXPECT_EQ(list->capacity, c.capacity) << c.first << "+" << c.second;
        EXPECT_EQ(list->numEntries, c.first + c.second);
        // Growing must keep the old values and their order.
        for (i32 i = 0; i < list->numEntries; ++i) ASSERT_EQ(*static_cast<i32*>(GrowListGetEntry(list, i)), i);
        EXPECT_EQ(GrowListDestroy(list), 1);
    }
}

TEST_F(GrowLists, HandsTheArrayOverOnlyWhenItHoldsEntries) {
    GrowList* list = GrowListCreate(8);
    EXPECT_EQ(GrowListGetArray(list), nullptr);
    void* entry = GrowListAddEntry(list);
    EXPECT_EQ(GrowListGetArray(list), entry);
    GrowListClear(list);
    EXPECT_EQ(list->numEntries, 0);
    // An empty list gives null even if it held entries before.
    EXPECT_EQ(GrowListGetArray(list), nullptr);
    EXPECT_EQ(GrowListDestroyKeepArray(list), nullptr);

    list = GrowListCreate(8);
    GrowListAddEntries(list, 3);
    void* array = GrowListDestroyKeepArray(list);
    ASSERT_NE(array, nullptr);
    // The array outlives its list and is now the caller's to free.
    engineInstance->memoryFuncs.free(array);
}

TEST_F(GrowLists, FailedAllocationsLeaveTheListAsItWas) {
    Counting().failAfter = 1;  // the record, not its array
    EXPECT_EQ(GrowListCreate(8), nullptr);
    ErrorRecord error;
    ErrorGet(&error);
    EXPECT_EQ(error.errorCode, ErrOutOfMemory);
    Counting().failAfter = -1;

    GrowList* list = GrowListCreate(8);
    // Adding 20 at once would already grow the array, so the last place is filled by a single add.
    GrowListAddEntries(list, 19);
    GrowListAddEntry(list);  // full now
    Counting().failAfter = 0;
    EXPECT_EQ(GrowListAddEntry(list), nullptr);
    EXPECT_EQ(GrowListAddEntries(list, 4), nullptr);
    // A negative count is refused and, like the failed growth, leaves size and capacity unchanged.
    EXPECT_EQ(GrowListAddEntries(list, -1), nullptr);
    Counting().failAfter = -1;
    EXPECT_EQ(list->numEntries, 20);
    EXPECT_EQ(list->capacity, 20);
    GrowListDestroy(list);
    EXPECT_EQ(GrowListCreate(0), nullptr);
}

}  // namespace
