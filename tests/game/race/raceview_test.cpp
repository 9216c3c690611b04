#include <gtest/gtest.h>

#include <string>

#include "game/frontend/gamestate.h"
#include "game/frontend/padmap.h"
#include "game/frontend/racesetup.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/trackconfig.h"
#include "game/race/truckmain.h"
#include "hud_fixture.h"
#include "race_physics.h"

namespace {

// A race on the sample track Meadow in the built game folder, drawn
// off-screen through the players' chase cameras: four karts, the first
// `views` of them driven by people (each with a view), the rest by the
// computer.
class RaceViewTest : public HudDrawTest {
protected:
    void SetUp() override {
        HudDrawTest::SetUp();
        world = RacePhysics_Start();
        ASSERT_NE(world, nullptr);
        PadMap_Init();  // no input devices: the people's karts wait on the line
        RaceSetup_SetGameType(GAMETYPE_SINGLE_RACE);
        Game_SetLapCount(3);
    }
    void TearDown() override {
        TruckMain_Shutdown(nullptr);
        RacePhysics_Stop(world);
        HudDrawTest::TearDown();
    }

    void StartRace(u32 views) {
        RaceSetup_SetTrackConfig("Tracks\\Meadow\\Meadow.cfg", 0);
        Game_SetMaxVehicles(16);
        Game_SetVehicleCount(4);
        Game_SetViewCount(views);
        for (u32 slot = 0; slot < 4; ++slot) {
            RaceSetup_SetComputerDriven(slot >= views ? 1 : 0, static_cast<i32>(slot));
            RaceSetup_SetVehicleConfig("Vehicles\\Config\\100cc\\Comet.cfg", slot);
        }
        TruckMain_Init(nullptr);
        ASSERT_EQ(TruckMain_GetQuit(), 0u);
        ASSERT_EQ(Players_GetViewCount(), views);
    }

    // The race process's frames at 25 a second.
    static void Run(f32 seconds) {
        for (f32 t = 0.0f; t < seconds; t += 0.04f) TruckMain_Update(nullptr, 0.04f);
    }

    std::vector<u32> DrawViews() {
        BeginFrame(0xFF000000);
        for (u32 i = 0; i < Players_GetCount(); ++i) PlayerCamera_RenderView(Players_GetRecord(i), TruckMain_GetSkyFrame());
        return EndFrame();
    }

    PhysicsWorld* world = nullptr;
};

// Seven seconds in: the countdown, the start lights and the intro turn are
// over and the computer karts have driven off. Each view looks from behind and above its
// own kart on the start grid down the straight: grey road with red and white
// kerbs and the chequered line, green grass, the blue and white barriers,
// a speed-up pad's cyan chevrons far down the road, and the sky's blue
// gradient above the horizon. One view fills the screen;
// two are stacked full-width halves; four fill the quarters, each view with
// its own kart in the middle, whole.
class RaceViewsTest : public RaceViewTest, public testing::WithParamInterface<u32> {};

TEST_P(RaceViewsTest, ChaseViewsMatchTheGoldenImage) {
    const u32 views = GetParam();
    StartRace(views);
    Run(7.0f);
    for (u32 v = 0; v < views; ++v) {
        const PlayerRecord* r = Players_GetRecord(v);
        ASSERT_NE(r->camera, nullptr);
        EXPECT_EQ(r->camera->mode, u32{CAMERA_MODE_CHASE});
        EXPECT_EQ(r->introTurn, 0u) << "the intro turn is over";
    }
    const char* names[] = {"", "race_view_one_player", "race_view_two_players", "", "race_view_four_players"};
    EXPECT_TRUE(MatchesGoldenImage(names[views], DrawViews()));
}

INSTANTIATE_TEST_SUITE_P(Views, RaceViewsTest, testing::Values(1u, 2u, 4u));

}  // namespace
