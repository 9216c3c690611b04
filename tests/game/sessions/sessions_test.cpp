// The game played end to end: the built program run off-screen from the key
// scripts of this folder, from the title through the menus to races and back
// to the front end. The people's karts are steered by recorded keys; the
// fixed frame time and the fixed random seed of scripted runs make every run
// the same, so the keys take the karts round the track every time. They do so
// while the karts, the tracks and the computer drivers behave as when the keys
// were recorded: a change there shows here first, in the golden frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/frontend/gamerun_fixture.h"

namespace {

namespace fs = std::filesystem;

class SessionTest : public gamerun::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        goldenFolder_ = "golden/game/sessions";
        // The race's longest frame: a race in the fewest frames.
        fixedDt_ = "0.04";
        captureEvery_ = 10;
    }

    // Runs the script game/sessions/NAME.keys at 320 x 240 (a quarter of
    // the drawing of the full window) for at most maxFrames.
    int Play(const std::string& name, int maxFrames) {
        std::ifstream in("game/sessions/" + name + ".keys");
        std::stringstream keys;
        keys << in.rdbuf();
        EXPECT_FALSE(keys.str().empty()) << name;
        return Run(keys.str(), {"-Width", "320", "-Height", "240"}, maxFrames);
    }

    // The lines of the program's output other than the physics library's
    // banner and the note that the sample game folder has no ad key.
    std::vector<std::string> Complaints() const {
        std::vector<std::string> lines;
        std::istringstream output(Output());
        for (std::string line; std::getline(output, line);) {
            if (line.empty() || line.find_first_not_of('-') == std::string::npos) continue;
            if (line.rfind(" Physics Core - ", 0) == 0 || line.rfind(" Client version", 0) == 0 ||
                line.rfind(" Base system initialized.", 0) == 0)
                continue;
            if (line == "Ads: problem loading keyfile adkey.bin") continue;
            lines.push_back(line);
        }
        return lines;
    }

    std::vector<std::string> Frames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root_ / "frames")) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A single race on Meadow paused a few seconds in and restarted, paused
// again and left for the main menu, where the game is left; then the same
// script once more as far as the restart, frame for frame the same.
TEST_F(SessionTest, APauseRestartsTheRaceAndQuitsToTheFrontEnd) {
    ASSERT_EQ(Play("pause-restart-quit", 1200), 0) << Output();
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
    EXPECT_LT(FramesShown(), 1000u) << "the game did not end by itself";
    // Racing: player 1's yellow kart ahead of the camera in first place,
    // about to drive onto a speed-up pad's cyan arrows; speedometer at 37,
    // race time 4.47 s, the minimap at the left.
    EXPECT_TRUE(MatchesGolden(560, "pause-racing"));
    // The restart question over the darkened race: "Are you sure?", Yes lit.
    EXPECT_TRUE(MatchesGolden(620, "pause-restart-question"));
    // Restarted: the kart back on the start line behind the chequered band,
    // the race time and the speedometer at 0.
    EXPECT_TRUE(MatchesGolden(700, "pause-restarted"));
    // Back in the front end: the main menu with Play Game lit.
    EXPECT_TRUE(MatchesGolden(900, "pause-main-menu"));

    const fs::path first = root_ / "first";
    fs::rename(root_ / "frames", first);
    ASSERT_EQ(Play("pause-restart-quit", 720), 0) << Output();
    const std::vector<std::string> again = Frames();
    ASSERT_EQ(again.size(), 72u);
    for (const std::string& name : again) {
        std::vector<u8> a, b;
        u32 width = 0, height = 0;
        ASSERT_TRUE(Read(first / name, &a, &width, &height)) << name;
        ASSERT_TRUE(Read(root_ / "frames" / name, &b, &width, &height)) << name;
        EXPECT_EQ(Compare(a, b, width, 0).pixels, 0u) << name << " differs from the first run's";
    }
}

// A single race on each sample track, one person and three computer karts:
// the person's kart drives a lap, the race is paused and left for the main
// menu, and the game is left. The golden frame is taken just after the lap:
// LAP 2 with the lap's time as BEST and LAST, the kart past the chequered
// start line of the track.
struct Track {
    const char* script;
    int frames;       // the run ends by itself before this
    int lapDone;      // a frame just after the lap
    const char* golden;
};

class SingleRaceTest : public SessionTest, public testing::WithParamInterface<Track> {};

TEST_P(SingleRaceTest, APersonDrivesALapAndLeavesForTheFrontEnd) {
    const Track& track = GetParam();
    ASSERT_EQ(Play(track.script, track.frames), 0) << Output();
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
    // The program ends only through Esc twice on the main menu: the race
    // was left for the front end.
    EXPECT_LT(FramesShown(), static_cast<size_t>(track.frames) - 100) << "the game did not end by itself";
    EXPECT_TRUE(MatchesGolden(track.lapDone, track.golden));
}

INSTANTIATE_TEST_SUITE_P(
    SampleTracks, SingleRaceTest,
    testing::Values(
        // Meadow's green fields: LAP 2 after a lap of 1:02.36, 3rd, the
        // kart beside the chequered line with a computer kart ahead.
        Track{"single-meadow", 2400, 2060, "single-meadow-lap"},
        // Canyon's sand walls under an evening sky: LAP 2 after a lap of
        // 1:23.20, 2nd, a speed-up pad ahead.
        Track{"single-canyon", 2900, 2600, "single-canyon-lap"},
        // Crossway's figure of eight: LAP 2 after a lap of 51.40 s, 2nd,
        // the kart just over the chequered line.
        Track{"single-crossway", 2100, 1760, "single-crossway-lap"},
        // Glacier's snow and ice between red and white barriers: LAP 2 after
        // a lap of 47.20 s, 2nd, a computer kart beside player 1's.
        Track{"single-glacier", 2100, 1760, "single-glacier-lap"}),
    [](const testing::TestParamInfo<Track>& info) { return std::string(info.param.script).substr(7); });

// Two people on one keyboard race Meadow on a split screen for twenty
// seconds, pause and leave for the main menu.
TEST_F(SessionTest, TwoPlayersRaceOnASplitScreen) {
    ASSERT_EQ(Play("two-players", 1200), 0) << Output();
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
    EXPECT_LT(FramesShown(), 1100u) << "the game did not end by itself";
    // Player 1's view above, 1st at 47; player 2's below, 3rd, a speed-up
    // pad's arrows ahead; each view with its own HUD and minimap.
    EXPECT_TRUE(MatchesGolden(700, "two-players-racing"));
}

}  // namespace
