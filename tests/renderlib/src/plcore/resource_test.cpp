/*
 * Checks the arena that holds resource entries and throws out old ones when room runs short. Every
 * entry has an owner pointer that the arena sets on allocation and clears when the entry goes, and
 * a callback that here records the order of removal. Most tests fill the arena with entries of
 * equal size, move on a frame and compare that order. The later ones change the arena's size, or
 * start the engine without an arena.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../startedengine.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/resource.h"

namespace {

// 976 bytes of data make a 1024-byte block with the entry header: four fit in
// this arena, whatever the alignment of its memory, and five do not.
constexpr u32 FourEntryArena = 4400;
constexpr std::size_t EntryData = 976;

std::vector<int> destroyed;

// Each owner is an element of ids_, so the entry leads back to its index. The entry must still be
// readable when this runs.
void Destroyed(ResourceEntry* entry) { destroyed.push_back(*static_cast<int*>(entry->owner)); }

// The data begins right behind the entry header.
u8* DataOf(ResourceEntry* entry) { return reinterpret_cast<u8*>(entry + 1); }

class ResourceArena : public StartedEngine {
protected:
    u32 ArenaSize() const override { return FourEntryArena; }
    void SetUp() override {
        destroyed.clear();
        for (int i = 0; i < 8; ++i) ids_[i] = i;
        StartedEngine::SetUp();
    }
    ResourceEntry* Alloc(int i, std::size_t size = EntryData) {
        ResourceEntry* entry = ResourceEntryAlloc(&ids_[i], &owners_[i], size, Destroyed);
        // Filled with the index, so that Intact finds any byte that another entry or a heap header
        // has overwritten.
        if (entry) std::memset(DataOf(entry), i, size);
        return entry;
    }
    bool Intact(int i) {
        for (std::size_t b = 0; b < EntryData; ++b)
            if (DataOf(owners_[i])[b] != i) return false;
        return true;
    }
    // Gives the arena's own counters, which the tests compare with what they allocated.
    ResourcesGlobals* Arena() { return EngineModuleGlobals<ResourcesGlobals>(EngineGetPluginOffset(1035)); }
    int ids_[8];
    ResourceEntry* owners_[8] = {};
};

TEST_F(ResourceArena, ThrowsOutWhatWasNotUsedLastFrameOldestFirst) {
    for (int i = 0; i < 4; ++i) ASSERT_EQ(Alloc(i), owners_[i]) << i;
    ASSERT_NE(owners_[3], nullptr);
    // The count covers the data asked for, without headers or padding.
    EXPECT_EQ(Arena()->bytesInUse, 4 * EntryData);
    EXPECT_TRUE(destroyed.empty());

    ResourcesNextFrame();
    // Marks entry 0 as used in the new frame, which leaves 1, 2 and 3 as the stale ones, with 1
    // the oldest.
    ResourcesUseResEntry(owners_[0]);
    ASSERT_NE(Alloc(4), nullptr);
    ASSERT_NE(Alloc(5), nullptr);
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
    EXPECT_EQ(owners_[1], nullptr);
    EXPECT_EQ(owners_[2], nullptr);
    // Throwing out stale entries doesn't count; the counter covers only those already used in the
    // current frame.
    EXPECT_EQ(Arena()->bytesEvictedThisFrame, 0u);

    // With nothing older left, this frame's oldest entry goes, and counts.
    ASSERT_NE(Alloc(6), nullptr);
    // Alloc(6) took the last stale entry, 3. Now 0 goes, because it was used before 4, 5 and 6
    // were allocated.
    ASSERT_NE(Alloc(7), nullptr);
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(Arena()->bytesEvictedThisFrame, EntryData);
    EXPECT_EQ(Arena()->bytesInUse, 4 * EntryData);
    for (int i : {4, 5, 6, 7}) EXPECT_TRUE(Intact(i)) << i;

    ResourcesNextFrame();
    EXPECT_EQ(Arena()->bytesEvictedThisFrame, 0u);
}

TEST_F(ResourceArena, ARequestLargerThanTheArenaThrowsNothingOut) {
    for (int i = 0; i < 3; ++i) ASSERT_NE(Alloc(i), nullptr);
    ResourceEntry* stale = owners_[0];
    // Plants an old pointer, to show that a failed allocation clears the owner instead of leaving
    // it as it was.
    owners_[5] = stale;
    EXPECT_EQ(Alloc(5, FourEntryArena), nullptr);
    EXPECT_EQ(owners_[5], nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrResourceArena));
    EXPECT_TRUE(destroyed.empty());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Intact(i));
}

TEST_F(ResourceArena, FreeingAndEmptyingTellTheOwners) {
    for (int i = 0; i < 3; ++i) ASSERT_NE(Alloc(i), nullptr);
    ResourcesNextFrame();
    ASSERT_NE(Alloc(3), nullptr);
    EXPECT_EQ(ResourceEntryFree(owners_[1]), 1);
    EXPECT_EQ(owners_[1], nullptr);
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
    EXPECT_EQ(Arena()->bytesInUse, 3 * EntryData);

    EXPECT_EQ(ResourcesEmptyArena(), 1);
    // After the freed 1 comes this frame's entry 3, then the older ones from newest to oldest: 2,
    // 0.
    EXPECT_EQ(destroyed, (std::vector<int>{1, 3, 2, 0}));
    for (ResourceEntry* owner : owners_) EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(Arena()->bytesInUse, 0u);
    // All the room is back.
    for (int i = 0; i < 4; ++i) ASSERT_NE(Alloc(i), nullptr);
    EXPECT_EQ(destroyed.size(), 4u);
}

TEST_F(ResourceArena, CanBeSizedAgainWhileOpen) {
    ASSERT_NE(Alloc(0), nullptr);
    // Too small for a heap: no arena.
    EXPECT_EQ(ResourcesSetArenaSize(40), 0);
    EXPECT_EQ(TakeError(), CoreError(ErrResourceArena));
    EXPECT_EQ(owners_[0], nullptr);
    EXPECT_EQ(Alloc(1, 8), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrResourceArena));

    EXPECT_EQ(ResourcesSetArenaSize(2 * FourEntryArena), 1);
    for (int i = 0; i < 8; ++i) ASSERT_NE(Alloc(i), nullptr) << i;
    // Eight entries fit in the doubled arena; the only one ever removed is the 0 from before the
    // resize.
    EXPECT_EQ(destroyed, (std::vector<int>{0}));
}

// Keeps the base fixture's arena size, with which there is no arena.
class NoResourceArena : public StartedEngine {};

TEST_F(NoResourceArena, EveryAllocationFails) {
    int id = 0;
    ResourceEntry* owner = nullptr;
    EXPECT_EQ(ResourceEntryAlloc(&id, &owner, 16, nullptr), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrResourceArena));
}

TEST(ResourceArenaSize, SetBeforeStartIsUsedByTheOpen) {
    FakeDeviceInstall();
    ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
    // With the engine initialised but not open, the call only stores the size. The allocation
    // after EngineStart shows that it was used.
    ASSERT_EQ(ResourcesSetArenaSize(FourEntryArena), 1);
    EXPECT_EQ(engineInstance->resArenaInitSize, FourEntryArena);
    static int window;
    const EngineOpenParams params{&window};
    ASSERT_EQ(EngineOpen(&params), 1);
    ASSERT_EQ(EngineStart(), 1);
    int id = 0;
    ResourceEntry* owner = nullptr;
    EXPECT_NE(ResourceEntryAlloc(&id, &owner, EntryData, nullptr), nullptr);
    EXPECT_NE(owner, nullptr);
    EngineUnwind();
}

}  // namespace
