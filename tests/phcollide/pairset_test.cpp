// The pair set: pairs found either way round, pairs never put in not found,
// and the table growing and clearing without losing or keeping a pair.
#include <gtest/gtest.h>

#include <vector>

#include "phcollide/pairset.h"

namespace {

// Stand-in primitives: only their addresses take part.
Primitive* fake(std::vector<char>& storage, int i) { return reinterpret_cast<Primitive*>(storage.data() + 16 * i); }

TEST(PairSetTest, HoldsPairsEitherWayRoundAcrossGrowingAndClearing) {
    std::vector<char> storage(16 * 2001);
    PairSet set;
    EXPECT_FALSE(set.contains({fake(storage, 0), fake(storage, 1)})) << "an empty set";
    // Enough pairs for the table to grow several times; the odd ones only.
    for (int i = 1; i < 2000; i += 2) set.insert({fake(storage, i), fake(storage, i + 1)});
    set.insert({fake(storage, 2), fake(storage, 1)});  // again, the other way round
    for (int i = 1; i < 2000; ++i) {
        const bool held = i % 2 == 1;
        EXPECT_EQ(set.contains({fake(storage, i), fake(storage, i + 1)}), held) << i;
        EXPECT_EQ(set.contains({fake(storage, i + 1), fake(storage, i)}), held) << i;
    }
    EXPECT_FALSE(set.contains({fake(storage, 1), fake(storage, 3)}));

    set.clear();
    EXPECT_FALSE(set.contains({fake(storage, 1), fake(storage, 2)}));
    PhysicsArray<CollidablePair> list;
    list.pushBack({fake(storage, 5), fake(storage, 9)});
    set.assign(list);
    EXPECT_TRUE(set.contains({fake(storage, 9), fake(storage, 5)}));
    EXPECT_FALSE(set.contains({fake(storage, 3), fake(storage, 4)})) << "assign leaves only the list's pairs";
}

TEST(PairSetTest, ThePairOfTwoNullsIsHeldAside) {
    PairSet set;
    set.insert({nullptr, nullptr});
    EXPECT_TRUE(set.contains({nullptr, nullptr}));
    std::vector<char> storage(32);
    set.insert({fake(storage, 0), fake(storage, 1)});
    EXPECT_TRUE(set.contains({nullptr, nullptr}));
    set.clear();
    EXPECT_FALSE(set.contains({nullptr, nullptr}));
}

}  // namespace
