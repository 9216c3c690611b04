/*
 * Runs the race process off-screen in fixed time steps and hands back the rendered frames as
 * pixels. StartRace fills in the race settings and then starts the process, Run advances it, and
 * the drawing methods render whatever state the last Run left. The physics world made in SetUp
 * must exist before a race starts and outlive it.
 */
#include "raceview_fixture.h"

#include "base/format.h"
#include "engine/draw/quadbatch.h"
#include "engine/draw/sprite3d.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padmap.h"
#include "game/frontend/racesetup.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/trackconfig.h"
#include "game/race/truckmain.h"
#include "race_physics.h"

void RaceViewTest::SetUp() {
    HudDrawTest::SetUp();
    // The front end's folder as the sample's FrontEnd.cfg names it.
    Fmt_Copy(context.frontEndDir, sizeof context.frontEndDir, "Sample");
    world = RacePhysics_Start();
    ASSERT_NE(world, nullptr);
    PadMap_Init();  // no input devices: the people's karts wait on the line
    RaceSetup_SetGameType(GAMETYPE_SINGLE_RACE);
    Game_SetLapCount(3);
}

void RaceViewTest::TearDown() {
    // Also reached after tests that have already shut their race down, so the shutdown has to bear
    // being repeated.
    TruckMain_Shutdown(nullptr);
    RacePhysics_Stop(world);
    HudDrawTest::TearDown();
}

void RaceViewTest::StartRace(u32 views, u32 karts, const std::string& track, const std::string& vehicle) {
    const std::string config = track.ends_with(".cfg") ? track : "Tracks\\" + track + "\\" + track + ".cfg";
    RaceSetup_SetTrackConfig(config.c_str(), 0);
    Game_SetMaxVehicles(16);
    Game_SetVehicleCount(karts);
    Game_SetViewCount(views);
    for (u32 slot = 0; slot < karts; ++slot) {
        // Slots below `views` go to people: with 2 views and 4 karts, slots 0 and 1 are people's
        // and 2 and 3 the computer's.
        RaceSetup_SetComputerDriven(slot >= views ? 1 : 0, static_cast<i32>(slot));
        RaceSetup_SetVehicleConfig(("Vehicles\\Config\\100cc\\" + vehicle + ".cfg").c_str(), slot);
    }
    TruckMain_Init(nullptr);
    ASSERT_EQ(TruckMain_GetQuit(), 0u);
    ASSERT_EQ(Players_GetViewCount(), views);
}

void RaceViewTest::Run(f32 seconds, f32 dt) {
    // A part step counts as a whole one: 1.5 s at 0.04 runs 38 frames.
    for (f32 t = 0.0f; t < seconds; t += dt) {
        // The process loop empties the frame's sprites after drawing it.
        Sprite3d_ResetFrame();
        QuadBatch_Clear();
        TruckMain_Update(nullptr, dt);
    }
}

std::vector<u32> RaceViewTest::DrawViews() {
    BeginFrame(0xFF000000);
    Camera_RenderViews();
    return EndFrame();
}

std::vector<u32> RaceViewTest::DrawNextFrame(f32 dt) {
    DrawViews();
    Run(dt, dt);
    return DrawViews();
}
