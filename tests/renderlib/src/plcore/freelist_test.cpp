/*
 * Checks the fixed-size entry allocator by counting the blocks it takes from and gives back to the
 * memory functions. A list hands out entries from blocks, tracks use with one bit per entry, and
 * takes new blocks when the present ones are full. Many expected counts include one more block,
 * from the pool that holds the list descriptors themselves. The module must be open before a list
 * is made, and closing it frees whatever is left.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "../fakedevice.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/freelist.h"

namespace {

// The module on its own, over allocation hooks that count blocks.
class FreeLists : public ::testing::Test {
protected:
    // Preallocation is a module-wide switch, so it is turned on here in case a test left it off.
    void SetUp() override {
        memory = CountingMemory::Functions();
        FreeListSetPreallocation(1);
        ASSERT_EQ(FreeListModuleOpen(&memory), 1);
    }
    // The counts are compared after the close, which releases remaining lists and the descriptor
    // pool. This makes each test a leak check as well. The last fetch empties the error record for
    // the next test.
    void TearDown() override {
        FreeListModuleClose();
        EXPECT_EQ(Counting().allocs, Counting().frees);
        ErrorRecord error;
        ErrorGet(&error);
    }
    MemoryFunctions memory;
};

TEST_F(FreeLists, RoundsEntriesToTheAlignment) {
    struct Case {
        i32 size, perBlock, alignment;
        i32 entrySize, bitmapBytes, storedAlignment;
    };
    // Sizes round up to a multiple of the alignment: 10 at 4 gives 12, 33 at 32 gives 64. The
    // bitmap takes one bit per entry in whole bytes, so 9 entries need 2. Alignment 0 selects that
    // of a pointer.
    const Case cases[] = {
        {10, 16, 4, 12, 2, 4},  {1, 1, 4, 4, 1, 4},     {8, 8, 8, 8, 1, 8},
        {12, 9, 16, 16, 2, 16}, {33, 64, 32, 64, 8, 32}, {10, 3, 0, 16, 1, static_cast<i32>(alignof(void*))},
    };
    for (const Case& c : cases) {
        FreeList* list = FreeListCreateAndPreallocate(c.size, c.perBlock, c.alignment, 0, nullptr);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->entrySize, c.entrySize) << c.size << "/" << c.alignment;
        // heapSize is the size of the use bitmap in bytes, not that of a block.
        EXPECT_EQ(list->heapSize, c.bitmapBytes) << c.perBlock;
        EXPECT_EQ(list->alignment, c.storedAlignment);
        EXPECT_EQ(list->flags, FreeListFlagReleaseEmpty);
        FreeListDestroy(list);
    }
}

TEST_F(FreeLists, RefusesNonsenseArguments) {
    EXPECT_EQ(FreeListCreate(0, 8, 4), nullptr);
    EXPECT_EQ(FreeListCreate(8, 0, 4), nullptr);
    EXPECT_EQ(FreeListCreate(8, 8, -4), nullptr);
    EXPECT_EQ(FreeListCreateAndPreallocate(8, 8, 4, -1, nullptr), nullptr);
    // Rounding this size up to a multiple of 16 would overflow an i32.
    EXPECT_EQ(FreeListCreate(0x7FFFFFFF, 1, 16), nullptr);
}

TEST_F(FreeLists, AllocatesAlignedEntriesAcrossBlocks) {
    const i32 alignments[] = {4, 8, 16, 32, 64};
    for (i32 alignment : alignments) {
        // Three entries per block: seven entries need three blocks.
        FreeList* list = FreeListCreateAndPreallocate(alignment + 3, 3, alignment, 1, nullptr);
        ASSERT_NE(list, nullptr);
        std::vector<u8*> entries;
        for (int i = 0; i < 7; ++i) {
            auto* entry = static_cast<u8*>(FreeListAlloc(list));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(entry) % static_cast<std::uintptr_t>(alignment), 0u);
            // Filling entries to their rounded size, here twice the alignment, would damage a
            // neighbour if two overlapped. The check after the loop looks for that.
            std::memset(entry, i + 1, static_cast<std::size_t>(list->entrySize));  // the whole entry is ours
            entries.push_back(entry);
        }
        EXPECT_EQ(std::set<u8*>(entries.begin(), entries.end()).size(), 7u);
        for (int i = 0; i < 7; ++i)
            for (i32 b = 0; b < list->entrySize; ++b) ASSERT_EQ(entries[i][b], i + 1);
        // Mixed order, so that blocks run empty while others are still in use. Entry 6 is alone in
        // its block.
        for (int i : {3, 0, 6, 1, 5, 2, 4}) EXPECT_EQ(FreeListFree(list, entries[i]), list);
        FreeListDestroy(list);
    }
}

TEST_F(FreeLists, ReusesTheFirstFreeEntry) {
    FreeList* list = FreeListCreate(16, 10, 8);
    void* e[10];
    for (void*& entry : e) entry = FreeListAlloc(list);
    // Ten entries fill one block without gaps: the last starts 144 bytes after the first.
    EXPECT_EQ(static_cast<u8*>(e[9]) - static_cast<u8*>(e[0]), 9 * 16);
    const int blocks = Counting().allocs;
    // Entry 8 is freed first, yet entry 2 is handed out first: position in the block decides, not
    // the order of the frees.
    FreeListFree(list, e[8]);
    FreeListFree(list, e[2]);
    EXPECT_EQ(FreeListAlloc(list), e[2]);
    EXPECT_EQ(FreeListAlloc(list), e[8]);
    EXPECT_EQ(Counting().allocs, blocks);
    FreeListDestroy(list);
}

TEST_F(FreeLists, RefusesFreesOfEntriesNotInUse) {
    FreeList* list = FreeListCreate(16, 4, 8);
    FreeList* other = FreeListCreate(16, 4, 8);
    auto* a = static_cast<u8*>(FreeListAlloc(list));
    auto* b = static_cast<u8*>(FreeListAlloc(list));
    // Valid in its own list but not in this one, so a free must check that the address lies in one
    // of the list's blocks.
    void* foreign = FreeListAlloc(other);
    EXPECT_EQ(FreeListFree(list, foreign), nullptr);
    EXPECT_EQ(FreeListFree(list, a + 4), nullptr);  // inside an entry
    EXPECT_EQ(FreeListFree(list, b + 16), nullptr); // never handed out
    EXPECT_EQ(FreeListFree(list, a), list);
    EXPECT_EQ(FreeListFree(list, a), nullptr);      // twice
    // The refused second free must not upset the bookkeeping: the entry is handed out once, and
    // the next call gives another.
    EXPECT_EQ(FreeListAlloc(list), a);
    EXPECT_NE(FreeListAlloc(list), a);              // handed out once only
    FreeListDestroy(other);
    FreeListDestroy(list);
}

TEST_F(FreeLists, PreallocatesOnlyWhenAskedAndSwitchedOn) {
    const int before = Counting().allocs;
    FreeList* none = FreeListCreateAndPreallocate(8, 8, 8, 0, nullptr);
    EXPECT_EQ(Counting().allocs, before + 0 + 1);  // the descriptor pool's first block only
    FreeList* three = FreeListCreateAndPreallocate(8, 8, 8, 3, nullptr);
    // Three blocks for this list; its descriptor comes from the pool block already there.
    EXPECT_EQ(Counting().allocs, before + 1 + 3);

    FreeListSetPreallocation(0);
    FreeList* off = FreeListCreateAndPreallocate(8, 8, 8, 3, nullptr);
    EXPECT_EQ(Counting().allocs, before + 1 + 3);
    FreeListSetPreallocation(1);
    // With preallocation off the list is still usable and takes its first block on demand.
    EXPECT_NE(FreeListAlloc(off), nullptr);
    EXPECT_EQ(Counting().allocs, before + 1 + 3 + 1);
    FreeListDestroy(none);
    FreeListDestroy(three);
    FreeListDestroy(off);
}

TEST_F(FreeLists, ReleasesABlockEmptiedByAFreeUnlessItIsTheOnlyOne) {
    FreeList* list = FreeListCreate(8, 2, 8);
    void* a = FreeListAlloc(list);
    const int frees = Counting().frees;
    // Keeping the only block spares a list that swings between none and one entry a new block each
    // time.
    FreeListFree(list, a);
    EXPECT_EQ(Counting().frees, frees);  // the only block stays

    void* e[3];
    for (void*& entry : e) entry = FreeListAlloc(list);  // the third opens a second block
    // Two entries fill the first block, so the third is alone in the second and its free releases
    // that block.
    FreeListFree(list, e[2]);
    EXPECT_EQ(Counting().frees, frees + 1);
    FreeListDestroy(list);
}

TEST_F(FreeLists, StaticDescriptorsStayWithTheCaller) {
    // Both functions share one signature and treat a caller's descriptor alike.
    for (auto create : {FreeListCreateAndPreallocate, FreeListCreateWithDescriptor}) {
        FreeList descriptor;
        FreeList* list = create(24, 4, 8, 1, &descriptor);
        ASSERT_EQ(list, &descriptor);
        EXPECT_EQ(list->flags, FreeListFlagStatic | FreeListFlagReleaseEmpty);
        EXPECT_NE(FreeListAlloc(list), nullptr);
        // Destroying works with an entry still in use. It has to happen before the descriptor goes
        // out of scope, since closing the module reaches lists that are still open.
        EXPECT_EQ(FreeListDestroy(list), 1);
    }
}

TEST_F(FreeLists, PurgeReleasesEmptyBlocksAndKeepsTheLast) {
    FreeList* used = FreeListCreateAndPreallocate(16, 4, 8, 3, nullptr);
    void* entry = FreeListAlloc(used);
    FreeList* empty = FreeListCreateAndPreallocate(16, 4, 8, 3, nullptr);
    // The result counts the entry size once for each block released: two blocks of 16-byte entries
    // give 32. The third block stays because it holds an entry.
    EXPECT_EQ(FreeListPurge(used), 2 * 16);
    EXPECT_EQ(FreeListPurge(used), 0);
    // All three blocks are empty here, and one is kept all the same.
    EXPECT_EQ(FreeListPurge(empty), 2 * 16);
    EXPECT_EQ(FreeListPurge(empty), 0);
    // The kept blocks still serve.
    EXPECT_NE(FreeListAlloc(empty), nullptr);
    EXPECT_EQ(FreeListFree(used, entry), used);
    // Both lists are down to a single block, so there is nothing to release.
    EXPECT_EQ(FreeListPurgeAll(), 0);
    FreeListDestroy(used);
    FreeListDestroy(empty);
}

TEST_F(FreeLists, PurgeAllSumsOverEveryList) {
    FreeList* a = FreeListCreateAndPreallocate(16, 4, 8, 2, nullptr);
    FreeList* b = FreeListCreateAndPreallocate(32, 4, 8, 4, nullptr);
    // Each list keeps one block: one of two goes from the first and three of four from the second,
    // 16 + 96 = 112.
    EXPECT_EQ(FreeListPurgeAll(), 1 * 16 + 3 * 32);
    FreeListDestroy(a);
    FreeListDestroy(b);
}

TEST_F(FreeLists, VisitsEveryUsedEntryAndLetsTheCallbackFreeIt) {
    FreeList* list = FreeListCreate(8, 3, 8);
    std::set<void*> live;
    // Eight entries at three per block spread over three blocks. Freeing inside the callback
    // empties blocks and releases them, so the walk must not depend on the current block after the
    // callback returns.
    for (int i = 0; i < 8; ++i) live.insert(FreeListAlloc(list));
    struct Visit {
        FreeList* list;
        std::set<void*> seen;
    } visit{list, {}};
    EXPECT_EQ(FreeListForAllUsed(
                  list,
                  [](void* entry, void* data) {
                      auto* v = static_cast<Visit*>(data);
                      v->seen.insert(entry);
                      EXPECT_EQ(FreeListFree(v->list, entry), v->list);
                  },
                  &visit),
              list);
    EXPECT_EQ(visit.seen, live);
    visit.seen.clear();
    // A walk over a list with nothing in use is valid and makes no callbacks.
    FreeListForAllUsed(list, [](void* entry, void* data) { static_cast<Visit*>(data)->seen.insert(entry); }, &visit);
    EXPECT_TRUE(visit.seen.empty());
    FreeListDestroy(list);
}

TEST_F(FreeLists, CreateParametersGiveTheBlocksUpFront) {
    // Eight entries per block and eight blocks to start with, together 64 entries. The 65th needs
    // a new block.
    const FreeListCreateParams fontParams{8, 8};
    const int before = Counting().allocs;
    FreeList* list = FreeListCreateFromParams(312, 8, &fontParams, nullptr);
    ASSERT_NE(list, nullptr);
    const int afterCreate = Counting().allocs;
    EXPECT_EQ(afterCreate - before, 8 + 1);  // eight blocks and the descriptor pool's block
    EXPECT_EQ(list->entriesPerBlock, 8);
    std::vector<void*> fonts;
    for (int i = 0; i < 64; ++i) fonts.push_back(FreeListAlloc(list));
    EXPECT_EQ(Counting().allocs, afterCreate);
    fonts.push_back(FreeListAlloc(list));
    EXPECT_EQ(Counting().allocs, afterCreate + 1);
    FreeListDestroy(list);
}

TEST_F(FreeLists, FailedCreationFreesWhatWasMade) {
    Counting().failAfter = 3;  // the descriptor pool's block, then two of the four blocks
    EXPECT_EQ(FreeListCreateAndPreallocate(16, 4, 8, 4, nullptr), nullptr);
    // -1 turns the simulated failures off again.
    Counting().failAfter = -1;
    ErrorRecord error;
    ErrorGet(&error);
    EXPECT_EQ(error.errorCode, ErrOutOfMemory);
    // Out of memory is a library-wide code and is therefore stored with module 0.
    EXPECT_EQ(error.pluginID, 0);
    // The descriptor went back to the pool: a new list reuses it.
    FreeList* list = FreeListCreateAndPreallocate(16, 4, 8, 0, nullptr);
    ASSERT_NE(list, nullptr);
    FreeListDestroy(list);
}

TEST_F(FreeLists, ModuleCloseDestroysTheListsLeftOpen) {
    FreeList* list = FreeListCreateAndPreallocate(16, 4, 8, 2, nullptr);
    FreeListAlloc(list);
    // Static, because the module is closed in TearDown, after this function's locals are gone.
    static FreeList descriptor;
    FreeListCreateAndPreallocate(16, 4, 8, 2, &descriptor);
    // TearDown closes the module and checks that every block was freed.
}

TEST_F(FreeLists, PlainEntriesComeFromTheMemoryFunctions) {
    FreeList* list = FreeListCreateAndPreallocate(40, 4, 8, 0, nullptr);
    const int before = Counting().allocs;
    // Plain entries are allocated one by one outside the blocks, so they go back through the
    // matching plain free.
    void* entry = FreeListAllocPlain(list);
    ASSERT_NE(entry, nullptr);
    std::memset(entry, 0, 40);
    EXPECT_EQ(Counting().allocs, before + 1);
    EXPECT_EQ(FreeListFreePlain(list, entry), list);
    FreeListDestroy(list);
}

}  // namespace
