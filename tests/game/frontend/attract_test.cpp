// The attract demo started from the title screen left alone.
#include "game/frontend/frontend_attract.h"

#include <gtest/gtest.h>

#include <string>

#include "base/format.h"
#include "screen_fixture.h"

namespace {

class AttractTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        Context().currentScreen = Context().nextScreen = SCREEN_TITLE;
        Fmt_Copy(Context().entries[0], GAME_ENTRY_CHARS, "Sunny");
        Context().entryCount = 1;
        Game_SetAttractTime(0.0f);
        Game_SetNextProcess(NEXT_PROCESS_FRONTEND);
    }
    void TearDown() override {
        Game_SetAttractTime(0.0f);
        FrontEnd_TakeAttractReturn();
        FrontEndTest::TearDown();
    }
    // Frames of 1/32 s until the demo starts or the limit is reached; the
    // number run.
    int RunToDemo(int limit) {
        for (int i = 1; i <= limit; ++i) {
            Frame(1.0f / 32.0f);
            if (Game_GetNextProcess() == NEXT_PROCESS_RACE) return i;
        }
        return limit + 1;
    }
};

// Thirty seconds untouched: one computer-driven kart of the page races a
// sample track for 45 seconds, and the front end comes back at the title.
TEST_F(AttractTest, ThirtySecondsOnTheTitleStartTheDemo) {
    Keys("");
    EXPECT_EQ(RunToDemo(1000), 960);
    EXPECT_FLOAT_EQ(Game_GetAttractTime(), 45.0f);
    EXPECT_EQ(std::string(RaceSetup_GetVehicleConfig(0)), "Vehicles\\Config\\50cc\\Sunny");
    const std::string track = RaceSetup_GetTrackConfig(0);
    EXPECT_EQ(track.rfind("Tracks\\", 0), 0u) << track;
    EXPECT_EQ(track.find("Riverside"), std::string::npos);
    EXPECT_EQ(std::string(RaceSetup_GetTrackConfig(1)), "NONE");
    EXPECT_EQ(FrontEnd_TakeAttractReturn(), 1u);
    EXPECT_EQ(FrontEnd_TakeAttractReturn(), 0u);
}

// A key pressed on the title starts the count again; on another screen the
// count never runs.
TEST_F(AttractTest, AKeyOrAnotherScreenHoldsTheDemoBack) {
    Keys(Presses({"LSHIFT"}, 300));
    EXPECT_EQ(RunToDemo(1500), 301 + 960);
    Game_SetNextProcess(NEXT_PROCESS_FRONTEND);
    Context().currentScreen = Context().nextScreen = SCREEN_MAIN;
    EXPECT_EQ(RunToDemo(1000), 1001);
}

}  // namespace
