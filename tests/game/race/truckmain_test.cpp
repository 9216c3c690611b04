#include "game/race/truckmain.h"

#include <gtest/gtest.h>

#include "adclient/admanager_records.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/raceads.h"
#include "level_fixture.h"
#include "scripted_keys.h"

namespace {

// The in-game process on a small ring track, without karts (their module is
// not there yet): the phases, the results screens and the exit steps.
class TruckMainTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        WriteScene("Tracks\\Ring\\Ring.lws", {{"__Waypoint0_10", 0, 0, 0},
                                                {"__Waypoint1_10", 0, 0, 50},
                                                {"__Waypoint2_10", 50, 0, 50},
                                                {"__Waypoint3_10", 50, 0, 0}});
        WriteTrackConfig("Tracks\\Ring\\Ring.cfg", "    MapFilename = Tracks\\Ring\\Ring.lws\n    ConfigRoot = Tracks\n");
        RaceSetup_SetTrackConfig("Tracks\\Ring\\Ring.cfg", 0);
    }
    void Start() {
        TruckMain_Init(nullptr);
        ASSERT_NE(TruckMain_GetState(), nullptr);
        ASSERT_EQ(TruckMain_GetQuit(), 0u);
    }
    // Runs frames of 0.1 s until the condition holds; false after `limit` frames.
    template <typename F>
    bool RunUntil(F done, u32 limit = 1000) {
        testing::internal::CaptureStderr();
        bool reached = false;
        for (u32 i = 0; i < limit && !reached; ++i) {
            if (TruckMain_Update(reinterpret_cast<Process*>(&process), 0.1f) == nullptr) ended = true;
            reached = done();
        }
        testing::internal::GetCapturedStderr();
        return reached;
    }
    // The results screens, each confirmed with a press.
    static void PressThroughResults() {
        for (int i = 0; i < 3 && S()->exitStep >= EXIT_RESULTS && S()->exitStep <= EXIT_RESULTS_DONE; ++i)
            TruckMain_AdvanceResults(1);
    }
    static TruckMainState* S() { return TruckMain_GetState(); }

    int process = 0;
    bool ended = false;
};

TEST(CountdownTest, EventsAtTheirTimes) {
    struct Case {
        f32 clock, dt;
        u32 startLine, goLine, handbrake, pin;
    };
    const Case cases[] = {
        {0.0f, 0.04f, 1, 0, 1, 0},   // the start line on the first frame only
        {0.04f, 0.04f, 0, 0, 1, 0},  // handbrake below 0.5 s
        {0.46f, 0.04f, 0, 0, 0, 0},  // 0.5 itself: no handbrake
        {1.0f, 0.04f, 0, 0, 0, 0},   // between 0.5 and 1.5: neither
        {1.46f, 0.04f, 0, 0, 0, 0},  // 1.5 itself: not yet pinned
        {1.5f, 0.04f, 0, 0, 0, 1},
        {3.96f, 0.04f, 0, 0, 0, 1},  // 4.0 itself does not start the race
        {3.98f, 0.04f, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        const CountdownStep step = TruckMain_CountdownStep(c.clock, c.dt);
        EXPECT_EQ(step.playStartLine, c.startLine) << c.clock;
        EXPECT_EQ(step.playGoLine, c.goLine) << c.clock;
        EXPECT_EQ(step.holdHandbrake, c.handbrake) << c.clock;
        EXPECT_EQ(step.pinKarts, c.pin) << c.clock;
        EXPECT_FLOAT_EQ(step.clock, c.clock + c.dt);
    }
}

TEST_F(TruckMainTest, ThePhasesOfASingleRace) {
    Start();
    EXPECT_EQ(S()->racePhase, PHASE_WAITING);
    EXPECT_EQ(TruckMain_IsBeforeRace(), 1u);
    // The main loading picture needs no press: the countdown starts at once.
    ASSERT_TRUE(RunUntil([] { return S()->racePhase == PHASE_COUNTDOWN; }, 1));
    EXPECT_FLOAT_EQ(S()->countdownClock, 0.0f);
    ASSERT_TRUE(RunUntil([] { return S()->racePhase != PHASE_COUNTDOWN; }));
    EXPECT_GT(S()->countdownClock, 4.0f);
    EXPECT_LT(S()->countdownClock, 4.0f + 0.041f);  // steps of 0.1 s run as 0.04 s
    EXPECT_FLOAT_EQ(Game_GetFrameTime(), 0.04f);
    // No human view waits for a start animation: racing on the next frame, and
    // an empty race is over on its first racing frame.
    EXPECT_EQ(S()->racePhase, PHASE_START_ANIMATION);
    ASSERT_TRUE(RunUntil([] { return S()->racePhase == PHASE_RACING; }, 1));
    ASSERT_TRUE(RunUntil([] { return S()->exitStep == EXIT_RESULTS; }, 1));
    EXPECT_EQ(TruckMain_IsPostRace(), 1u);

    // The results wait for a press; a single race then opens the post-race menu.
    ASSERT_FALSE(RunUntil([] { return S()->exitStep != EXIT_RESULTS; }, 5));
    TruckMain_AdvanceResults(1);
    EXPECT_EQ(S()->exitStep, EXIT_STANDINGS);
    TruckMain_AdvanceResults(0);  // no cup: no standings
    EXPECT_EQ(S()->exitStep, EXIT_RESULTS_DONE);
    TruckMain_AdvanceResults(0);
    EXPECT_EQ(TruckMain_IsPostRaceMenu(), 1u);

    TruckMain_RestartRace();
    EXPECT_EQ(S()->exitStep, EXIT_RACING);
    EXPECT_EQ(TruckMain_IsExiting(), 0u);
}

// The ad manager enters the zone of the level being raced and counts
// impressions only while the race runs.
TEST_F(TruckMainTest, TheAdManagerSeesTheRacesTrackAndWhenItRuns) {
    RaceAds_Register();
    const AdRaceHooks& race = Ads_RaceHooks();
    EXPECT_EQ(race.trackConfig(), nullptr);  // no race yet
    EXPECT_EQ(race.raceRunning(), 0u);
    Start();
    EXPECT_STREQ(race.trackConfig(), "Tracks\\Ring\\Ring.cfg");
    EXPECT_EQ(race.raceRunning(), 0u);
    ASSERT_TRUE(RunUntil([] { return S()->racePhase == PHASE_RACING; }));
    EXPECT_EQ(race.raceRunning(), 1u);
    Ads_SetRaceHooks(nullptr);
}

TEST_F(TruckMainTest, ACupRunsRaceAfterRaceAndGoesBack) {
    RaceSetup_SetGameType(GAMETYPE_CUP);
    RaceSetup_SetTrackConfig("Tracks\\Ring\\Ring.cfg", 1);
    Start();
    ASSERT_TRUE(RunUntil([] { return S()->exitStep == EXIT_RESULTS; }));
    PressThroughResults();
    EXPECT_EQ(S()->exitStep, EXIT_FADE);  // not the last race: no podium
    EXPECT_EQ(RaceSetup_GetShowPodium(), 0u);
    // Fade, save, choose and the loading fade lead to the second race.
    ASSERT_TRUE(RunUntil([] { return S()->raceIndex == 1; }));
    EXPECT_EQ(TruckMain_GetRaceIndex(), 1);
    EXPECT_EQ(S()->racePhase, PHASE_WAITING);
    EXPECT_EQ(S()->exitStep, EXIT_RACING);
    // After the last race the process ends, back to the front end.
    ASSERT_TRUE(RunUntil([] { return S()->exitStep == EXIT_RESULTS; }));
    PressThroughResults();
    EXPECT_EQ(S()->exitStep, EXIT_FADE);
    ASSERT_TRUE(RunUntil([this] { return ended; }));
    EXPECT_EQ(Game_GetNextProcess(), NEXT_PROCESS_FRONTEND);
}

TEST_F(TruckMainTest, ATimeTrialSkipsTheResultsScreens) {
    RaceSetup_SetGameType(GAMETYPE_FREE_DRIVE);
    Start();
    S()->exitStep = EXIT_RESULTS;
    TruckMain_AdvanceResults(0);
    TruckMain_AdvanceResults(0);
    EXPECT_EQ(S()->exitStep, EXIT_FADE);
}

TEST_F(TruckMainTest, TheFadeMovesOnTheFrameItReachesOne) {
    Start();
    S()->exitStep = EXIT_FADE;
    S()->fadeLevel = 0.92f;
    TruckMain_Update(reinterpret_cast<Process*>(&process), 0.04f);  // 0.92 + 0.08 = 1.0
    EXPECT_EQ(S()->exitStep, EXIT_SAVE);
    EXPECT_FLOAT_EQ(S()->fadeLevel, 1.0f);
}

TEST_F(TruckMainTest, TheAttractDemoRacesAtOnceAndEndsOnItsTime) {
    Game_SetAttractTime(1.0f);
    Start();
    EXPECT_EQ(S()->racePhase, PHASE_RACING);
    EXPECT_EQ(S()->humanRacers, 1u);
    // The step chosen moves on to the loading fade in the same frame.
    ASSERT_TRUE(RunUntil([] { return S()->exitStep == EXIT_LOADING_FADE; }, 30));
    EXPECT_GE(S()->attractClock, 1.0f);
    EXPECT_LT(S()->attractClock, 1.0f + 0.041f);
    ASSERT_TRUE(RunUntil([this] { return ended; }, 20));
    EXPECT_FLOAT_EQ(Game_GetAttractTime(), 0.0f);
}

// An accept of any player ends the demo before its time and the title comes
// back; another key leaves it running.
TEST_F(TruckMainTest, AnAcceptEndsTheAttractDemo) {
    ScriptedKeys keys(ScriptedKeys::Tap(3, "SPACE"));
    Game_SetAttractTime(100.0f);
    Start();
    ASSERT_TRUE(RunUntil([] {
        Input_UpdateDevices(0.1f);
        return S()->exitStep == EXIT_LOADING_FADE;
    }, 10));
    EXPECT_LT(S()->attractClock, 1.0f);
    ASSERT_TRUE(RunUntil([this] { return ended; }, 20));
    EXPECT_EQ(Game_GetNextProcess(), NEXT_PROCESS_FRONTEND);
    EXPECT_FLOAT_EQ(Game_GetAttractTime(), 0.0f);
}

TEST_F(TruckMainTest, AKeyThatIsNoAcceptLeavesTheAttractDemoRunning) {
    ScriptedKeys keys(ScriptedKeys::Tap(3, "UP") + ScriptedKeys::Tap(5, "A"));
    Game_SetAttractTime(100.0f);
    Start();
    EXPECT_FALSE(RunUntil([] {
        Input_UpdateDevices(0.1f);
        return S()->exitStep == EXIT_LOADING_FADE;
    }, 10));
    EXPECT_EQ(Game_GetAttractTime(), 100.0f);
}

}  // namespace
