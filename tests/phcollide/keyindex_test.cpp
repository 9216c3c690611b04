// The key index: it answers as an ordinary map does through any run of
// inserts and removals, however the keys crowd one part of the table, and
// through its growth and clearing.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "phcollide/keyindex.h"

namespace {

constexpr u32 kMostKeys = 16;

// Keys as pairs make them: a small id in each half.
i64 pairKey(u32 first, u32 second) { return static_cast<i64>((static_cast<u64>(first) << 32) + second); }

// Runs random inserts and removals, never more than kMostKeys keys held, on
// an index made for expectedKeys, and checks every key of the pool after
// each step against a map.
void checkAgainstMap(const std::vector<i64>& pool, u32 expectedKeys, u32 seed) {
    KeyIndex index(expectedKeys);
    std::map<i64, i32> expected;
    std::mt19937 random(seed);
    for (int step = 0; step < 2000; ++step) {
        const i64 key = pool[random() % pool.size()];
        if (expected.count(key)) {
            index.erase(key);
            expected.erase(key);
        } else if (expected.size() < kMostKeys) {
            const i32 value = static_cast<i32>(random() % 1000);
            index.insert(key, value);
            expected[key] = value;
        }
        for (i64 k : pool) {
            const auto it = expected.find(k);
            ASSERT_EQ(index.find(k), it == expected.end() ? -1 : it->second) << "seed " << seed << " step " << step;
        }
    }
}

TEST(KeyIndex, AnswersAsAMapThroughInsertsAndRemovals) {
    struct Case {
        const char* name;
        std::vector<i64> pool;
    };
    std::vector<i64> pairs, firstHalves;
    for (u32 a = 1; a <= 8; ++a)
        for (u32 b = a + 1; b <= 9; ++b) pairs.push_back(pairKey(a, b));
    for (u32 a = 1; a <= 40; ++a) firstHalves.push_back(pairKey(a, 0));
    const Case cases[] = {{"pairs of nine collidables", pairs}, {"keys differing in their high half", firstHalves}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (u32 seed = 1; seed <= 5; ++seed) {
            checkAgainstMap(c.pool, kMostKeys, seed);
            checkAgainstMap(c.pool, 1, seed);  // grows on the way
        }
    }
}

TEST(KeyIndex, ARemovalOfAKeyNotHeldChangesNothing) {
    KeyIndex index(kMostKeys);
    index.insert(pairKey(1, 2), 7);
    index.erase(pairKey(2, 1));
    EXPECT_EQ(index.find(pairKey(1, 2)), 7);
    EXPECT_EQ(index.find(pairKey(2, 1)), -1);
}

TEST(KeyIndex, AClearedIndexHoldsNothingAndTakesKeysAgain) {
    KeyIndex index(2);
    for (u32 a = 1; a <= 20; ++a) index.insert(pairKey(a, a + 1), static_cast<i32>(a));
    index.clear();
    for (u32 a = 1; a <= 20; ++a) EXPECT_EQ(index.find(pairKey(a, a + 1)), -1);
    index.insert(pairKey(3, 4), 9);
    EXPECT_EQ(index.find(pairKey(3, 4)), 9);
}

}  // namespace
