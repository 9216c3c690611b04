// The per-pair caches: entries created and found, the least recently
// stamped one evicted when the cache is full, and keys that never name a
// dead pair.
#include <gtest/gtest.h>

#include "phcollide/detectorfixtures.h"
#include "phcollide/paircache.h"

namespace {

class PairCacheTest : public DetectorTest {};

TEST_F(PairCacheTest, EntriesAreCreatedAndFound) {
    ContactPairCache cache(32);
    cache.grow(128);
    bool found = true;
    ContactSlot& slot = cache.lookup(42, found);
    EXPECT_FALSE(found);
    slot.contacts.resize(2);
    cache.advanceTimeStamp();
    ContactSlot& again = cache.lookup(42, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(&again, &slot);
    EXPECT_EQ(again.contacts.size(), 2u);
    EXPECT_EQ(again.stamp, 1u) << "a lookup refreshes the stamp";
    EXPECT_EQ(cache.getEntryCount(), 1u);
}

TEST_F(PairCacheTest, AFullCacheEvictsTheLeastRecentlyStampedEntry) {
    ConvexPairCache cache(32);
    bool found = false;
    // 128 pairs, one per pass; then pairs 0 and 1 are seen again.
    for (i64 key = 0; key < 128; ++key) {
        cache.lookup(key, found);
        cache.advanceTimeStamp();
    }
    EXPECT_EQ(cache.getSlotCount(), 128u) << "the store doubled as it filled";
    const ConvexSlot* slotOfPair2 = &cache.lookup(2, found);
    cache.lookup(0, found);
    cache.lookup(1, found);
    cache.advanceTimeStamp();
    // Stamps now: 3 is the oldest, then 4, 5...
    ConvexSlot& slot = cache.lookup(1000, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(cache.getEntryCount(), 128u);
    EXPECT_EQ(cache.getSlotCount(), 128u) << "a full cache reuses a slot instead of growing";
    for (i64 key : {0, 1, 2, 4, 127}) {
        cache.lookup(key, found);
        EXPECT_TRUE(found) << key;
    }
    cache.advanceTimeStamp();
    EXPECT_NE(&slot, slotOfPair2);
    // Key 3 went first; asking for it again evicts the next oldest, 5.
    cache.lookup(3, found);
    EXPECT_FALSE(found);
    cache.lookup(5, found);
    EXPECT_FALSE(found);
}

TEST_F(PairCacheTest, ARemovedCollidableNeverLeavesItsEntryToANewOne) {
    RigidBody* a = add(Vector4(0, 0, 0), 1.0f);
    RigidBody* b = add(Vector4(1.5f, 0, 0), 1.0f);
    ContactPairCache& cache = detector->getContactCache();
    bool found = false;
    const i64 oldKey = orderedPair(sphereOf(a), sphereOf(b)).key();
    cache.lookup(oldKey, found).contacts.resize(3);
    remove(a);
    // The new collidable may sit where the old one was; its pair still has
    // a key of its own.
    RigidBody* c = add(Vector4(0, 0, 0), 1.0f);
    const i64 newKey = orderedPair(sphereOf(c), sphereOf(b)).key();
    EXPECT_NE(newKey, oldKey);
    cache.lookup(newKey, found);
    EXPECT_FALSE(found);
}

TEST_F(PairCacheTest, TheDetectorStampsTheConvexCacheOncePerPass) {
    add(Vector4(0, 0, 0), 1.0f);
    add(Vector4(2.05f, 0, 0), 1.0f);
    for (int pass = 1; pass <= 3; ++pass) {
        detector->clearPairs();
        detector->detect(false);
        EXPECT_EQ(detector->getConvexCache().getTimeStamp(), static_cast<u32>(pass));
    }
    EXPECT_EQ(detector->getContactCache().getTimeStamp(), 0u);
}

}  // namespace
