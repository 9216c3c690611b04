// The pause menu inside the race: its answers reach the in-game process.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/input.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/trackconfig.h"
#include "game/race/truckmain.h"
#include "game/race/world/menuset.h"
#include "game/race/world/pausemenu.h"
#include "level_fixture.h"
#include "scripted_keys.h"
#include "tools/cfbc/compile.h"

namespace {

// The race on a small ring track without karts, with a game context and
// scripted keys; frames of 0.04 s.
class PauseInRaceTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        context.onlyPad = -1;
        Game_SetContext(&context);
        WriteScene("Tracks\\Ring\\Ring.lws", {{"__Waypoint0_10", 0, 0, 0}, {"__Waypoint1_10", 0, 0, 50}});
        WriteTrackConfig("Tracks\\Ring\\Ring.cfg", "    MapFilename = Tracks\\Ring\\Ring.lws\n");
        RaceSetup_SetTrackConfig("Tracks\\Ring\\Ring.cfg", 0);
    }
    void TearDown() override {
        TruckMain_Shutdown(nullptr);
        keys.reset();
        Game_SetContext(nullptr);
        LevelTest::TearDown();
    }
    void Start(const std::string& script) {
        keys = std::make_unique<ScriptedKeys>(script);
        TruckMain_Init(nullptr);
        ASSERT_NE(TruckMain_GetState(), nullptr);
    }
    void Frames(u32 n) {
        testing::internal::CaptureStderr();
        for (u32 i = 0; i < n; ++i) {
            Input_UpdateDevices(0.04f);
            TruckMain_Update(reinterpret_cast<Process*>(&process), 0.04f);
        }
        testing::internal::GetCapturedStderr();
    }
    static TruckMainState* S() { return TruckMain_GetState(); }

    GameContext context{};
    std::unique_ptr<ScriptedKeys> keys;
    int process = 0;
};

std::string Tap(int f, const char* key) { return ScriptedKeys::Tap(f, key); }

// Paused in the countdown, restart and yes: the countdown starts again from
// nothing, unpaused.
TEST_F(PauseInRaceTest, RestartChosenInTheCountdownRestartsTheRace) {
    Start(Tap(30, "ESCAPE") + Tap(32, "DOWN") + Tap(34, "RETURN") + Tap(36, "UP") + Tap(38, "RETURN"));
    Frames(29);
    ASSERT_EQ(S()->racePhase, PHASE_COUNTDOWN);
    EXPECT_GT(S()->countdownClock, 1.0f);
    Frames(1);
    EXPECT_EQ(Pause_IsActive(), 1u);
    const f32 held = S()->countdownClock;
    Frames(7);
    EXPECT_EQ(S()->countdownClock, held);  // the race stands still while paused
    EXPECT_EQ(Pause_GetState(), PAUSE_ARE_YOU_SURE);
    Frames(1);
    EXPECT_EQ(Pause_IsActive(), 0u);
    EXPECT_EQ(S()->racePhase, PHASE_COUNTDOWN);
    EXPECT_LT(S()->countdownClock, 0.05f);
    EXPECT_EQ(S()->exitStep, EXIT_RACING);
}

// With the current race's stars in use, asking for a restart gives up the
// carried stars even when the question is answered no.
TEST_F(PauseInRaceTest, ARestartQuestionDropsTheCarriedStars) {
    MakeFile("gamedata.cfg", "GameData\n    Misc\n        UseCurrentStars = TRUE\n");
    std::string error;
    ASSERT_TRUE(Cfbc_Compile("gamedata.cfg", "GameData.cfg", ".", &error)) << error;
    GameData_Load();
    Start(Tap(5, "ESCAPE") + Tap(7, "DOWN") + Tap(9, "RETURN") + Tap(11, "RETURN"));
    TruckMain_SetCarryStars(1);
    Frames(12);
    EXPECT_EQ(Pause_GetState(), PAUSE_MENU);  // no: back to the menu
    EXPECT_EQ(TruckMain_GetCarryStars(), 0u);
}

// Quit from the menu, yes: the process ends towards the front end.
TEST_F(PauseInRaceTest, QuitLeavesTheRace) {
    std::string keys = Tap(5, "ESCAPE");
    for (int i = 0; i < 4; ++i) keys += Tap(7 + 2 * i, "DOWN");
    Start(keys + Tap(15, "RETURN") + Tap(17, "UP") + Tap(19, "RETURN"));
    Frames(19);
    EXPECT_EQ(TruckMain_GetQuit(), 1u);
    EXPECT_EQ(Game_GetNextProcess(), NEXT_PROCESS_FRONTEND);
}

// A race with an end screen over it: race again (lit first) or leave.
class PauseOverMissionScreenTest : public PauseInRaceTest {
protected:
    void SetUp() override {
        PauseInRaceTest::SetUp();
        MakeFile("screens.cfg",
                 "MenuData\n    End\n        {Again}\n            MenuItem = TRUE\n"
                 "            MenuItemInitSelected = TRUE\n            MenuSelection = replayLevel\n"
                 "        {Leave}\n            MenuItem = TRUE\n            MenuSelection = quitToFrontend\n");
        std::string error;
        ASSERT_TRUE(Cfbc_Compile("screens.cfg", "Menus\\End.cfg", ".", &error)) << error;
        WriteTrackConfig("Tracks\\Ring\\Ring.cfg",
                         "    MapFilename = Tracks\\Ring\\Ring.lws\n    MissionScreens = Menus\\End.cfg\n");
    }
    void StartWithScreen(const std::string& script) {
        Start(script);
        Frames(2);
        ASSERT_EQ(TruckMain_ShowMissionScreen("End", "", ""), 1u);
    }
    static i32 Focus() { return MenuSet_GetCurrent(TruckMain_GetMissionScreens())->focus; }
};

// The end screen alone, without the pause menu, holds the race: the
// countdown stands while it is up and runs on once it has closed.
TEST_F(PauseOverMissionScreenTest, TheRaceStandsWhileAScreenIsUp) {
    StartWithScreen("");
    ASSERT_EQ(S()->racePhase, PHASE_COUNTDOWN);
    const f32 before = S()->countdownClock;
    Frames(10);
    EXPECT_EQ(Pause_IsActive(), 0u);
    EXPECT_EQ(S()->racePhase, PHASE_COUNTDOWN);
    EXPECT_EQ(S()->countdownClock, before);
    MenuSet_SetOpen(TruckMain_GetMissionScreens(), 0, 1);
    Frames(10);
    EXPECT_NEAR(S()->countdownClock, before + 0.4f, 1e-4f);
}

// Paused over the end screen, Down and Enter on "Restart race" and yes: the
// pause menu alone moves and answers, the screen keeps its focus and does not
// take Enter as "leave"; the restart closes the screen.
TEST_F(PauseOverMissionScreenTest, ThePauseMenuAloneTakesTheKeys) {
    StartWithScreen(Tap(5, "ESCAPE") + Tap(7, "DOWN") + Tap(9, "RETURN") + Tap(11, "UP") + Tap(13, "RETURN"));
    Frames(6);
    EXPECT_EQ(Pause_GetState(), PAUSE_MENU);
    EXPECT_EQ(Pause_GetSelection(), PAUSE_RESTART);
    EXPECT_EQ(Focus(), 0);  // still on "race again"
    Frames(2);
    EXPECT_EQ(Pause_GetState(), PAUSE_ARE_YOU_SURE);
    EXPECT_EQ(MenuSet_IsOpen(TruckMain_GetMissionScreens()), 1u);
    Frames(4);
    EXPECT_EQ(Pause_IsActive(), 0u);
    EXPECT_EQ(TruckMain_GetQuit(), 0u);
    EXPECT_EQ(MenuSet_IsOpen(TruckMain_GetMissionScreens()), 0u);
    EXPECT_EQ(S()->racePhase, PHASE_COUNTDOWN);
    EXPECT_LT(S()->countdownClock, 0.05f);
}

// Escape closes the pause menu without touching the screen; then the screen
// has the keys again: Down and Enter leave the race.
TEST_F(PauseOverMissionScreenTest, ClosingThePauseMenuGivesTheScreenItsKeys) {
    StartWithScreen(Tap(5, "ESCAPE") + Tap(7, "ESCAPE") + Tap(9, "DOWN") + Tap(11, "RETURN"));
    Frames(6);
    EXPECT_EQ(Pause_IsActive(), 0u);
    EXPECT_EQ(MenuSet_IsOpen(TruckMain_GetMissionScreens()), 1u);
    EXPECT_EQ(Focus(), 0);
    Frames(2);
    EXPECT_EQ(Focus(), 1);
    Frames(2);
    EXPECT_EQ(TruckMain_GetQuit(), 1u);
}

}  // namespace
