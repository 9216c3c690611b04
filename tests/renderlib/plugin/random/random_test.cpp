#include "renderlib/plugin/random/random.h"

#include <vector>

#include "support/plugin_engine.h"

namespace {

class RandomPlugin : public PluginEngine {
protected:
    void AttachPlugins() override { ASSERT_EQ(RandomPluginAttach(), 1); }

    static std::vector<u32> Draw(int n) {
        std::vector<u32> values;
        for (int i = 0; i < n; ++i) values.push_back(RandomNumber());
        return values;
    }
};

// The table is seeded with 0x9A319039 and the recurrence
// x * 1103515245 + 12345, and 310 numbers are thrown away: the first number
// drawn is the generator's 311th.
TEST_F(RandomPlugin, DrawsTheSeededSequence) {
    const std::vector<u32> expected = {1373023817u, 253234266u, 2145093567u, 898975974u,
                                       266244007u,  1683270901u, 1858982574u, 704667763u};
    EXPECT_EQ(Draw(8), expected);
    // The 10,001st number, after the two pointers wrapped hundreds of
    // times.
    Draw(10000 - 8);
    EXPECT_EQ(RandomNumber(), 201523563u);
}

TEST_F(RandomPlugin, EveryEngineStartDrawsTheSameSequence) {
    const std::vector<u32> first = Draw(50);
    Stop();
    ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
    ASSERT_EQ(RandomPluginAttach(), 1);
    OpenAndStart();
    EXPECT_EQ(Draw(50), first);
}

TEST_F(RandomPlugin, ResultsNeverHaveTheTopBitSet) {
    u32 seen = 0;
    for (u32 value : Draw(5000)) {
        EXPECT_EQ(value & 0x80000000u, 0u);
        seen |= value;
    }
    EXPECT_EQ(seen, 0x7FFFFFFFu) << "every other bit is used";
}

TEST_F(RandomPlugin, AStoppedEngineDrawsZero) {
    Stop();
    EXPECT_EQ(RandomNumber(), 0u);
}

}  // namespace
