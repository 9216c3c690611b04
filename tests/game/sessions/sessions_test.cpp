// The game played end to end: the built program run off-screen from the key
// scripts of this folder, from the title through the menus to races and back
// to the front end. The people's karts are steered by recorded keys; the
// fixed frame time and the fixed random seed of scripted runs make every run
// the same, so the keys take the karts round the track every time. They do so
// while the karts, the tracks and the computer drivers behave as when the keys
// were recorded: a change there shows here first, in the golden frames.
//
// The scripts of whole races (single-*.keys, cup.keys) are written by the
// session recorder (recorder/), from plans (NAME.plan) that hold the menu
// keys and say where a race's results are waited for; the recorder drives
// player 1's kart along the racing line and says on which frames player 1
// starts each lap and the results come up. After a change to the karts or
// the tracks, record a script again from build-test/game with the
// environment of the test (a script recorded at one size plays the same at
// any other):
//   export ORX_VIDEO=offscreen ORX_AUDIO=null ORX_FIXED_DT=0.04
//   ORX_MAX_FRAMES=40000 XDG_RUNTIME_DIR=/tmp ../sessionrec
//       ../../tests/game/sessions/NAME.plan ../../tests/game/sessions/NAME.keys
//       -quiet -Width 160 -Height 120
// then move the frames below after those it names, run the test with
// ORX_UPDATE_GOLDEN=1 and look at the new golden frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
    // the drawing of the full window) for at most maxFrames; whole races at
    // 160 x 120, where a frame takes half the time.
    int Play(const std::string& name, int maxFrames, const char* width = "320", const char* height = "240") {
        std::ifstream in("game/sessions/" + name + ".keys");
        std::stringstream keys;
        keys << in.rdbuf();
        EXPECT_FALSE(keys.str().empty()) << name;
        return Run(keys.str(), {"-Width", width, "-Height", height}, maxFrames);
    }
    int PlayRaces(const std::string& name, int maxFrames) { return Play(name, maxFrames, "160", "120"); }

    // The lines of the program's output other than the physics library's
    // banner.
    std::vector<std::string> Complaints() const {
        std::vector<std::string> lines;
        std::istringstream output(Output());
        for (std::string line; std::getline(output, line);) {
            if (line.empty() || line.find_first_not_of('-') == std::string::npos) continue;
            if (line.rfind(" Physics Core - ", 0) == 0 || line.rfind(" Client version", 0) == 0 ||
                line.rfind(" Base system initialized.", 0) == 0)
                continue;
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
    // Racing: player 1's yellow kart ahead of the camera in second place,
    // a pink kart beside it on the left firing, a dark one at the right
    // edge level with a speed-up pad's cyan arrows ahead; speedometer at
    // 48, the minimap at the left under the bars of health (over half),
    // turbo (none held), brake heat (cold) and water (full).
    EXPECT_TRUE(MatchesGolden(560, "pause-racing"));
    // The restart question over the darkened race: "Are you sure?", Yes lit.
    EXPECT_TRUE(MatchesGolden(620, "pause-restart-question"));
    // Restarted: the race time and the speedometer at 0, and the view
    // swinging round player 1's kart again, looking across the start grid at
    // a kart beside it, the gantry's chequered banner over the road beyond.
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

// A single race on each sample track, one person and three computer karts,
// three laps: the race runs until every kart has finished, the results come
// up, the race is not raced again and the front end comes back at the main
// menu, where the game is left. The script's keys after the race count from
// a frame on a multiple of ten once the results are up (its "after-race"
// line): the results are drawn over the race 10 frames after that, the main
// menu is up, Play Game lit and the race's stars (5) won, 150 frames after it.
// The sound layer's null output writes the levels of everything it mixed
// (ORX_AUDIO_LEVELS): loud passages must not clip, under 0.1 % of the
// samples at full scale (Meadow's race measured about 0.01 %), while the
// race is far from silent.
struct Track {
    const char* script;
    int afterRace;  // the frame the keys after the race count from
};

class SingleRaceTest : public SessionTest, public testing::WithParamInterface<Track> {};

TEST_P(SingleRaceTest, APersonRacesThreeLapsToTheResultsAndBackToTheFrontEnd) {
    const Track& track = GetParam();
    const int frames = track.afterRace + 400;
    const fs::path levels = root_ / "levels.txt";
    extraEnv_ = {"ORX_AUDIO_LEVELS=" + levels.string()};
    ASSERT_EQ(PlayRaces(track.script, frames), 0) << Output();
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
    // The program ends only through Esc twice on the main menu.
    EXPECT_LT(FramesShown(), static_cast<size_t>(frames) - 100) << "the game did not end by itself";
    EXPECT_TRUE(MatchesGolden(track.afterRace + 10, std::string(track.script) + "-results"));
    EXPECT_TRUE(MatchesGolden(track.afterRace + 150, std::string(track.script) + "-menu"));
    std::ifstream file(levels);
    std::string line;
    std::getline(file, line);
    unsigned long long samples = 0, fullScale = 0;
    double peak = 0, rms = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "samples %llu full-scale %llu peak %lf rms %lf", &samples, &fullScale, &peak,
                          &rms),
              4)
        << line;
    EXPECT_GT(samples, 44100ull * 2 * 120) << "less than two minutes mixed: " << line;
    EXPECT_LT(fullScale * 1000, samples) << line;
    EXPECT_GT(rms, 0.03) << line;
}

// The results, "Race Results" over the darkened track: the four karts in
// their places with their times and the stars each won by his place (10,
// 6, 4 and 2, and any star pickups) in the last column, none of the HUD's
// bars or meters over them.
INSTANTIATE_TEST_SUITE_P(
    SampleTracks, SingleRaceTest,
    testing::Values(
        // Meadow's road between a red and white kerb in front and its blue
        // and white barrier, the grass and the sea beyond, Sunny's yellow
        // kart on the road in a puff of dust: Sunny, Marlow, Blaze, Tansy.
        Track{"single-meadow", 4300},
        // Canyon's sand walls and red and yellow kerb in the rain, a kart
        // in its spray below the table on the road: Marlow, Sunny, Tansy,
        // Blaze.
        Track{"single-canyon", 5710},
        // Crossway's grass, its dark blue stand beyond the road, a blue and
        // white barrier at the right in front, Sunny's yellow kart on the
        // road: Marlow, Blaze, Tansy, Sunny.
        Track{"single-crossway", 3750},
        // Glacier's snow between red and white and blue and white
        // barriers, Sunny's kart on the road in the bend: Sunny, Blaze,
        // Tansy, Marlow.
        Track{"single-glacier", 3630}),
    [](const testing::TestParamInfo<Track>& info) { return std::string(info.param.script).substr(7); });

// A cup of the four sample tracks (Meadow, Glacier, Crossway, Canyon), 50cc,
// Easy, one person and three computer karts, three laps a race, with the
// results and the cup standings after each race. Player 1 wins the cup and
// the karts win the cup's stars (48, 32, 24 and 16 by place), 30 on average,
// which the new player's count gains: after the last standings the podium
// shows, the front end comes back, and on the way to the cups again the
// kart page has Pip (20 stars) open and Rook (40) still locked, and the
// second cup is open, which it was not before. The keys after each race
// count from a frame on a multiple of ten once its results are up, as in
// the single races.
TEST_F(SessionTest, APersonWinsACupOfFourRacesItsStarsOpenAKartAndTheNextCup) {
    constexpr int kAfterFirstRace = 4150, kAfterLastRace = 16630;
    constexpr int kFrames = kAfterLastRace + 1200;
    ASSERT_EQ(PlayRaces("cup", kFrames), 0) << Output();
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
    EXPECT_LT(FramesShown(), static_cast<size_t>(kFrames) - 100) << "the game did not end by itself";
    // The cups before the cup: "Choose a Cup", the Meadow Cup lit on its
    // plate with its four tracks' top views, the other three dim without
    // a plate: locked; 0 stars beside the star at the top right.
    EXPECT_TRUE(MatchesGolden(210, "cup-select-before"));
    // "Cup Standings" after Meadow over the darkened track: Sunny 1st with
    // 12 points (10 for the win and 2 for the best time), then Marlow,
    // Blaze and Tansy; no stars yet in the last column.
    EXPECT_TRUE(MatchesGolden(kAfterFirstRace + 40, "cup-first-standings"));
    // The standings after Canyon, the last race, over the darkened track:
    // Sunny first, then Marlow, Blaze and Tansy, each with the stars of his
    // place in the last race in the last column.
    EXPECT_TRUE(MatchesGolden(kAfterLastRace + 40, "cup-final-standings"));
    // "The Winners": Sunny's yellow kart on the highest step, Marlow's cyan
    // one on the second and Blaze's red one on the third, each facing the
    // camera.
    EXPECT_TRUE(MatchesGolden(kAfterLastRace + 200, "cup-podium"));
    // The kart page again ("Choose your kart"): the arrow over Pip, the
    // fifth kart, open now without a lock; 30 stars at the top right.
    EXPECT_TRUE(MatchesGolden(kAfterLastRace + 540, "cup-showroom-opened"));
    // Rook, still locked: its lock and star over the view and the 40 stars
    // it needs beside them; Enter on it shakes them and turns the 40 red.
    EXPECT_TRUE(MatchesGolden(kAfterLastRace + 580, "cup-showroom-locked"));
    EXPECT_TRUE(MatchesGolden(kAfterLastRace + 600, "cup-showroom-refused"));
    // The cups again: the Glacier Cup on its plate now, open.
    EXPECT_TRUE(MatchesGolden(kAfterLastRace + 720, "cup-select-after"));
}

// A new player's time trial on Meadow (timetrial-ghost.plan): Sunny is not
// qualified yet, so the first time trial is its qualifying lap against the
// clock and one rival; once qualified, the time trial is free laps against
// the ghost of the best lap, which player 1 lets past on his second lap.
// Frames are kept every fifth: the ghost is drawn every other frame.
TEST_F(SessionTest, ANewPlayerQualifiesAKartAndRacesItsGhost) {
    captureEvery_ = 5;
    ASSERT_EQ(Play("timetrial-ghost", 4360), 0) << Output();
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
    EXPECT_LT(FramesShown(), 4260u) << "the game did not end by itself";
    // The carousel with Sunny in front, under its name in red what a time
    // trial with it is: "Not qualified yet: one lap against the clock and a
    // rival. ..."
    EXPECT_TRUE(MatchesGolden(190, "timetrial-not-qualified"));
    // The qualifying lap at the start, the lights still green over the
    // road: "1st" at the top left and no star count; at the top right "LAP
    // 1", "TO BEAT 00:54:00" (Meadow's time) and under it "TIME 00:54:00",
    // the time left of it; Sunny on the grid at the line.
    EXPECT_TRUE(MatchesGolden(450, "timetrial-qualifying-start"));
    // Ten seconds into the lap: "2nd", the rival Marlow's kart up the road
    // ahead of Sunny, braking in a red glow, puffs of dust behind it
    // (Marlow's disc over Sunny's on the progress bar), "TIME 00:44:32"
    // counting down under "TO BEAT 00:54:00".
    EXPECT_TRUE(MatchesGolden(700, "timetrial-qualifying"));
    // The results: only Sunny (00:51.16) and Marlow (00:51.88) race,
    // Sunny's kart up the road past the line, its driver's arms raised;
    // "Qualified!", "Your time 00:51.16", "Time to beat 00:54.00" over the
    // darkened road.
    EXPECT_TRUE(MatchesGolden(1770, "timetrial-qualified"));
    // The carousel again: Sunny's line now "Qualified: lap after lap alone,
    // against the ghost of your best lap", in gold.
    EXPECT_TRUE(MatchesGolden(2010, "timetrial-carousel-qualified"));
    // The second free lap ("LAP 2", best and last 00:49.76), player 1 at a
    // standstill (000) holding the handbrake, alone on the road before a
    // speed-up pad's cyan arrows: the ghost is not drawn on this frame and
    // nothing else races.
    EXPECT_TRUE(MatchesGolden(3660, "timetrial-ghost"));
    // Five frames on, an odd number: the same stretch of road, the ghost, a
    // second Sunny kart, drawn just ahead of player 1's, driving
    // past it onto the pad.
    EXPECT_TRUE(MatchesGolden(3665, "timetrial-ghost-flicker"));
}

// Two people on one keyboard race Meadow on a split screen for twenty
// seconds, pause and leave for the main menu.
TEST_F(SessionTest, TwoPlayersRaceOnASplitScreen) {
    ASSERT_EQ(Play("two-players", 1200), 0) << Output();
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
    EXPECT_LT(FramesShown(), 1100u) << "the game did not end by itself";
    // Player 1's view above, 3rd at a standstill, its green kart run off
    // the road onto the grass against the blue and grey barrier; player
    // 2's below, 4th at 18, its kart on the road past a speed-up pad's
    // cyan arrows at the left, a kart far up the road; each view with its
    // own HUD and minimap.
    EXPECT_TRUE(MatchesGolden(700, "two-players-racing"));
}

// The title left alone: half a minute after the memory-card check the
// attract demo races one kart round a track by itself, seen from the
// track's fixed cameras; Space ends it and the title comes back, from where
// the main menu is reached and the game left.
TEST_F(SessionTest, TheTitleLeftAloneStartsTheAttractDemo) {
    ASSERT_EQ(Play("attract-demo", 1500), 0) << Output();
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
    EXPECT_LT(FramesShown(), 1450u) << "the game did not end by itself";
    // The demo on Glacier: a fixed camera beside the road looks along the
    // red and white barriers at the kart, small in the distance on the
    // grey road; no gauges, no place or lap, no minimap (nothing at the
    // bottom left); "DEMO - PRESS ENTER" in yellow at the top and the
    // blinking "Press Enter" on the dark band at the foot.
    EXPECT_TRUE(MatchesGolden(950, "attract-demo"));
    // Space pressed: the title again, "HARROWDANCE KARTS" over its glow.
    EXPECT_TRUE(MatchesGolden(1200, "attract-title-again"));
}

// The pause menu over a taxi game's end screen (taxi-pause.keys): the time
// game on Riverside runs out with player 1's kart on the line; Escape
// pauses over "Time is up!", and the pause menu alone takes Down and Enter:
// a restart, asked and answered Yes, starts the game again with the end
// screen gone; paused again, Quit to menu leaves for the main menu.
TEST_F(SessionTest, ThePauseMenuAloneTakesTheKeysOverATaxiGamesEndScreen) {
    ASSERT_EQ(Play("taxi-pause", 3300), 0) << Output();
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
    EXPECT_LT(FramesShown(), 3250u) << "the game did not end by itself";
    // The clock at 00:00 and "Time is up!" in gold on its panel over the
    // race, $0.00 earned under it, "Race again" lit in yellow and "Quit to
    // menu" dim.
    EXPECT_TRUE(MatchesGolden(2790, "taxi-time-up"));
    // Paused over it: the pause menu's panel with "Restart race" lit in
    // yellow over the darkened end screen, whose "Race again" is still lit.
    EXPECT_TRUE(MatchesGolden(2810, "taxi-pause-over-end"));
    // Enter took the pause menu to its question: "Are you sure?", No lit
    // under Yes; the game did not leave for the main menu.
    EXPECT_TRUE(MatchesGolden(2820, "taxi-pause-question"));
    // Restarted: no end screen, the clock back at 01:30 and the view
    // swinging round the karts on the start grid again.
    EXPECT_TRUE(MatchesGolden(2900, "taxi-restarted"));
}

// Fares in Taxi Town (taxi-fares.keys): in the time game on Riverside player
// 1 stops beside the mother and her boy, sets the boy down at the school's
// stop and the mother at her home, and the fare's sums come up; then in a
// taxi round the mother's time runs out and the perfect day is over.
TEST_F(SessionTest, AFareIsDeliveredAndThePerfectDayEnds) {
    ASSERT_EQ(PlayRaces("taxi-fares", 2700), 0) << Output();
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
    EXPECT_LT(FramesShown(), 2650u) << "the game did not end by itself";
    // Both aboard, the kart at rest by the left kerb: over its seats the
    // mother's green coat and, beside her, the boy's red cap (small at this
    // size); the fare's clock at 23 in white under the game's clock at the
    // top, computer karts up the road ahead.
    EXPECT_TRUE(MatchesGolden(600, "taxi-family-aboard"));
    // The boy set down at the school: the kart at rest on the grass at the
    // left of the road with the mother alone aboard, the fare's clock at 18.
    EXPECT_TRUE(MatchesGolden(730, "taxi-boy-set-down"));
    // At her home: "Delivered!" over the kart with the fare $18.00, the tip
    // $13.84 (13.84 seconds left at $1 a second), the damage $0.00 and the
    // total $31.84 in green, and "Continue" in yellow.
    EXPECT_TRUE(MatchesGolden(950, "taxi-fare-sums"));
    // The taxi round: her time ran out; "The perfect day is over" in red
    // within its panel, "Fares delivered" and 0 under it, "Race again" lit
    // in yellow over "Quit to menu".
    EXPECT_TRUE(MatchesGolden(2350, "taxi-perfect-day-over"));
}

// How to play and the party race (how-to-play.keys), every page reached
// from the title by keys: Options, How to Play, each of its nine pages and
// the first race's walk-through; then the Party Race's kart page, the
// karts' set-up and the tracks, and back out to leave the game.
TEST_F(SessionTest, HowToPlayAndThePartyRaceAreReachedFromTheMenus) {
    ASSERT_EQ(Play("how-to-play", 1350), 0) << Output();
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
    EXPECT_LT(FramesShown(), 1300u) << "the game did not end by itself";
    // "How to Play": ten plates in two columns, Driving lit at the top
    // left, Damage at the foot of the left column, First Race of the right.
    EXPECT_TRUE(MatchesGolden(130, "howtoplay"));
    // "Driving": four centred lines on the keys of player one's kart.
    EXPECT_TRUE(MatchesGolden(160, "howtoplay-driving"));
    // The party's kart page: the red arrow over Sunny, the blue over
    // Blaze; Sunny's yellow tile on player 1's panel, Blaze's red one on
    // player 2's, "JOIN" on players 3 and 4.
    EXPECT_TRUE(MatchesGolden(960, "party-karts"));
    // "Kart Set-up": 50cc, 100cc and 150cc in gold, each over its line.
    EXPECT_TRUE(MatchesGolden(990, "party-setup"));
}

}  // namespace
