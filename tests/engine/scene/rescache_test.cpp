/*
 * Exercises the cache that lets several users share one resource under a name. A find or an AddRef
 * counts a reference up and Release counts one down, answering 1 when the caller has to destroy
 * the resource. The resources are merely the addresses of three ints in the fixture, so the tests
 * look at identity and counts alone. A new cache is made for each test.
 */
#include "engine/assets/rescache.h"

#include <gtest/gtest.h>

namespace {

class ResCache : public ::testing::Test {
protected:
    void SetUp() override { cache = ResCache_Create(); }
    void TearDown() override { ResCache_Destroy(cache); }
    ResourceCache* cache = nullptr;
    int a = 0, b = 0, c = 0;
};

TEST_F(ResCache, SharesOneResourceByNameUntilTheLastRelease) {
    ASSERT_EQ(ResCache_Find(cache, "Tracks\\Test.lws", nullptr), nullptr);
    ResCache_Add(cache, "Tracks\\Test.lws", &a, 0);
    // Case and white space do not tell names apart.
    EXPECT_EQ(ResCache_Find(cache, "tracks\\ test.LWS", nullptr), &a);
    // Add counts 1 and the find above 2, so these two calls bring the count to 4 and the fourth
    // release answers 1.
    ASSERT_NE(ResCache_AddRef(cache, &a), nullptr);
    EXPECT_EQ(ResCache_AddRef(cache, &a)->references, 4u);
    EXPECT_EQ(ResCache_Release(cache, &a), 0u);
    EXPECT_EQ(ResCache_Release(cache, &a), 0u);
    EXPECT_EQ(ResCache_Release(cache, &a), 0u);
    EXPECT_EQ(ResCache_Release(cache, &a), 1u);
    EXPECT_EQ(ResCache_Find(cache, "Tracks\\Test.lws", nullptr), nullptr);
    EXPECT_EQ(ResCache_AddRef(cache, &a), nullptr);
}

TEST_F(ResCache, AnUnlistedResourceIsTheCallersToDestroy) {
    EXPECT_EQ(ResCache_Release(cache, &a), 1u);
    EXPECT_EQ(ResCache_Release(nullptr, &a), 1u);
}

TEST_F(ResCache, KindsTellVariantsOfOneNameApart) {
    ResCache_Add(cache, "Boom.wav", &a, 0);
    ResCache_Add(cache, "Boom.wav", &b, 4);
    const u32 four = 4, zero = 0, two = 2;
    struct Case {
        const u32* kind;
        void* found;
    };
    const Case cases[] = {{&four, &b}, {&zero, &a}, {&two, nullptr}, {nullptr, &a}};
    for (const Case& k : cases) EXPECT_EQ(ResCache_Find(cache, "Boom.wav", k.kind), k.found);
    // b holds two references, from its Add and from the lookup of kind 4.
    EXPECT_EQ(ResCache_Release(cache, &b), 0u);
    EXPECT_EQ(ResCache_Release(cache, &b), 1u);
    EXPECT_EQ(ResCache_Find(cache, "Boom.wav", &four), nullptr);
}

TEST_F(ResCache, ReplaceMovesTheEntryWithItsCount) {
    ResCache_Add(cache, "Kart.lwo", &a, 0);
    ResCache_AddRef(cache, &a);
    ResCache_Replace(cache, &c, &b);  // not listed: nothing happens
    ResCache_Replace(cache, &a, &a);
    ResCache_Replace(cache, &a, &b);
    EXPECT_EQ(ResCache_AddRef(cache, &a), nullptr);
    // b takes over the count of 2 and this find makes it 3, so the third release answers 1.
    EXPECT_EQ(ResCache_Find(cache, "Kart.lwo", nullptr), &b);
    EXPECT_EQ(ResCache_Release(cache, &b), 0u);
    EXPECT_EQ(ResCache_Release(cache, &b), 0u);
    EXPECT_EQ(ResCache_Release(cache, &b), 1u);
}

}  // namespace
