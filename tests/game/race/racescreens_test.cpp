// What a person sees of a race on the sample tracks: the places on the HUD
// from the first frame, the time after the finish, the intro turn, the
// damage flash, and a track that cannot be loaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/crand.h"
#include "engine/objects/framenode.h"
#include "engine/objects/vector.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/vehicle.h"
#include "game/race/racingline.h"
#include "engine/draw/font.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/loading.h"
#include "game/frontend/slidelist.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdamage.h"
#include "game/race/kart/truckdata.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "game/race/world/effects.h"
#include "game/race/world/hud.h"
#include "game/race/world/hud_internal.h"
#include "raceview_fixture.h"
#include "tools/cfbc/compile.h"

namespace {

class RaceScreensTest : public RaceViewTest {
protected:
    std::vector<u32> DrawViewsAndHud() {
        BeginFrame(0xFF000000);
        Camera_RenderViews();
        Hud_Draw();
        return EndFrame();
    }
};

// Two people on Meadow's grid behind two computer karts, 1.5 s into the
// countdown: player 1 on the pole, player 2 beside and behind him. Each
// HUD shows the place its kart holds on the grid, 1st above and 2nd below,
// before anyone has moved; both views are mid-way through the intro turn,
// swung out to the side of their karts.
TEST_F(RaceScreensTest, TheHudShowsEachKartsGridPlaceFromTheStart) {
    StartRace(2, 4);
    Run(1.5f);
    ASSERT_EQ(TruckMain_GetState()->racePhase, u32{PHASE_COUNTDOWN});
    HudFrame frame;
    Hud_GatherFrame(&frame);
    EXPECT_EQ(frame.racers[0].place, 0u);
    EXPECT_EQ(frame.racers[1].place, 1u);
    EXPECT_EQ(Players_GetRecord(0)->introTurn, 1u) << "the intro turn runs";
    EXPECT_TRUE(MatchesGoldenImage("race_intro_places", DrawViewsAndHud()));
}

// Glacier's grid runs a little aslant of its first stretch of racing line,
// so that the kart beside the pole is nearer the next waypoint in a straight
// line. On the grid each kart holds its own start place all the same, the
// front row first.
TEST_F(RaceScreensTest, OnTheGridEveryKartHoldsItsStartPlace) {
    StartRace(1, 4, "Glacier");
    Run(1.5f);
    ASSERT_EQ(TruckMain_GetState()->racePhase, u32{PHASE_COUNTDOWN});
    HudFrame frame;
    Hud_GatherFrame(&frame);
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(frame.racers[i].place, i) << "the kart on start place " << i;
}

// The grid place is taken again every countdown frame: on Meadow, a kart
// set down 8 ahead of the pole while the countdown runs (before the karts
// are parked) is 1st on the HUD from the next frame on, and player 1 2nd.
TEST_F(RaceScreensTest, AKartMovedAheadDuringTheCountdownTakesTheLead) {
    StartRace(1, 4);
    Run(0.2f);
    ASSERT_EQ(TruckMain_GetState()->racePhase, u32{PHASE_COUNTDOWN});
    HudFrame frame;
    const auto places = [&frame] {
        Hud_GatherFrame(&frame);
        std::vector<u32> p;
        for (u32 i = 0; i < 4; ++i) p.push_back(frame.racers[i].place);
        return p;
    };
    ASSERT_EQ(places(), (std::vector<u32>{0, 1, 2, 3}));
    f32 at[3], up[3];
    Physics_GetOrientationAxes(Vehicle_GetChassisBody(Truck_GetVehicle(Players_GetRecord(0)->kart)), at, up);
    Vector3d pole;
    Truck_GetPosition(Players_GetRecord(0)->kart, &pole);
    const f32 ahead[3] = {pole.x + 8.0f * at[0], pole.y + 0.5f, pole.z + 8.0f * at[2]};
    PhysicsBody* last = Vehicle_GetChassisBody(Truck_GetVehicle(Players_GetRecord(3)->kart));
    Physics_SetPosition(last, ahead);
    Physics_ZeroVelocities(last, 0);
    for (u32 f = 0; f < 10; ++f) {
        Run(0.04f);
        ASSERT_EQ(TruckMain_GetState()->racePhase, u32{PHASE_COUNTDOWN});
        EXPECT_EQ(places(), (std::vector<u32>{1, 2, 3, 0})) << "countdown frame " << f;
    }
}

// In the race the places follow the road: a kart wide of the racing line
// but further along it is ahead of one on the line a metre behind it, though
// the next waypoint is nearer the second in a straight line.
TEST_F(RaceScreensTest, RacingPlacesAreMeasuredAlongTheRoad) {
    StartRace(1, 2);
    GameObject* karts[2] = {Players_GetRecord(0)->kart, Players_GetRecord(1)->kart};
    ASSERT_EQ(Truck_GetWaypointCounter(karts[0]), Truck_GetWaypointCounter(karts[1]));
    const RacingLineWaypoint* next =
        RacingLine_GetWaypoint(Truck_GetWaypointCounter(karts[0]) % RacingLine_GetCount());
    const Vector3d& w = next->position;
    const Vector3d& along = next->direction;
    const Vector3d side = next->lateral;
    const f32 wide[3] = {w.x - 10.0f * along.x + 7.0f * side.x, w.y + 1.0f, w.z - 10.0f * along.z + 7.0f * side.z};
    const f32 onLine[3] = {w.x - 11.0f * along.x, w.y + 1.0f, w.z - 11.0f * along.z};
    Physics_SetPosition(Vehicle_GetChassisBody(Truck_GetVehicle(karts[0])), wide);
    Physics_SetPosition(Vehicle_GetChassisBody(Truck_GetVehicle(karts[1])), onLine);
    Players_Rank();
    EXPECT_EQ(Players_GetRecord(0)->racePosition, 0u) << "the kart wide of the line, a metre further on";
    EXPECT_EQ(Players_GetRecord(1)->racePosition, 1u);
}

// The intro turn is laid over the camera's own place: the view's frame is
// moved toward the front of the kart, while the camera keeps its place
// behind the kart for when the turn is over.
TEST_F(RaceScreensTest, TheIntroTurnSwingsTheViewButNotTheChase) {
    StartRace(1, 1);
    Run(2.0f);
    const PlayerRecord* r = Players_GetRecord(0);
    ASSERT_EQ(r->introTurn, 1u);
    Vector3d kart, frame;
    Truck_GetPosition(r->kart, &kart);
    FrameNode_GetWorldPosition(r->camera->frame, &frame);
    EXPECT_GT(r->camera->turnWeight, 0.4f);
    EXPECT_GT(Vector3d_Distance(&frame, &r->camera->chase.position), 2.0f) << "the view is swung out";
    Run(3.0f);
    EXPECT_EQ(r->introTurn, 0u);
    FrameNode_GetWorldPosition(r->camera->frame, &frame);
    EXPECT_LT(Vector3d_Distance(&frame, &r->camera->chase.position), 1e-3f) << "back behind the kart";
}

// A kart over the line keeps the time of its finish on the HUD's TIME
// line, while its lap clock stands at 0: one second later it is the same.
TEST_F(RaceScreensTest, AfterTheFinishTheHudKeepsTheFinishTime) {
    StartRace(1, 4);
    Run(8.0f);
    GameObject* kart = Players_GetRecord(0)->kart;
    Truck_SetFinished(kart);
    const f32 finish = Truck_GetRaceTime(kart);
    ASSERT_GT(finish, 1.0f);
    Run(1.0f);
    HudFrame frame;
    Hud_GatherFrame(&frame);
    EXPECT_FLOAT_EQ(frame.racers[0].currentLap, finish);
    EXPECT_FLOAT_EQ(Truck_GetRaceTime(kart), finish);
}

// Player 1's kart on Meadow's grid hit for 30: the whole view is washed
// red over the road, the karts and the sky; two seconds later the flash has
// run down and the view is as before.
TEST_F(RaceScreensTest, AHurtKartsViewFlashesRed) {
    GameData_Load();
    ASSERT_TRUE(GameData_GetDamageFlash()) << "the sample game turns it on";
    StartRace(1, 4);
    // The computers' shots and the effects draw from these, whatever the
    // tests before this one drew.
    Crt_Srand(7);
    Effects_SeedRandom(7);
    Run(7.0f);
    TruckData* data = Truck_GetData(Players_GetRecord(0)->kart);
    // What is left of the flash of a knock on the grid adds to the hit's.
    const f32 before = data->damageFlash;
    Truck_TakeDamage(data, 30.0f, GameData_GetDamageFlash());
    EXPECT_NEAR(data->damageFlash, before + 1.5f, 1e-4f);
    EXPECT_TRUE(MatchesGoldenImage("race_view_damage_flash", DrawNextFrame(0.04f)));
    Run(2.0f);
    EXPECT_EQ(data->damageFlash, 0.0f);
}

// A lone kart hit for 20 on the grid: its flash runs down by the frame time,
// once a frame.
TEST_F(RaceScreensTest, TheDamageFlashRunsDownByTheFrameTime) {
    GameData_Load();
    StartRace(1, 1);
    Run(7.0f);
    TruckData* data = Truck_GetData(Players_GetRecord(0)->kart);
    ASSERT_EQ(data->damageFlash, 0.0f);
    Truck_TakeDamage(data, 20.0f, GameData_GetDamageFlash());
    for (u32 frame = 0; frame < 10; ++frame) Run(0.04f);
    EXPECT_NEAR(data->damageFlash, 1.0f - 10 * Game_GetFrameTime(), 1e-4f);
}

// Tracks that cannot be raced: a configuration that is not there, a scene
// that is not there, and a scene whose ground has no description (the
// track's object is missing), which would leave the karts falling through
// an empty world. Each says why in one line and shows its message until
// Enter; nothing of the race runs.
TEST_F(RaceScreensTest, ATrackThatCannotBeLoadedSaysSoAndRunsNothing) {
    const auto compile = [](const std::string& name, const std::string& scene, const std::string& root) {
        std::ofstream("broken-track.cfg") << "TrackConfig\n    MapFilename = " << scene << "\n    ConfigRoot = " << root
                                          << "\n";
        std::string error;
        ASSERT_TRUE(Cfbc_Compile("broken-track.cfg", name, ".", &error)) << error;
        std::remove("broken-track.cfg");
    };
    compile("Tracks\\NoScene\\NoScene.cfg", "Tracks\\NoScene\\NoScene.lws", "Tracks\\Objects");
    compile("Tracks\\NoGround\\NoGround.cfg", "Tracks\\Meadow\\Meadow.lws", "Tracks\\NoGround");
    struct Case {
        const char* track;
        const char* says;
    } cases[] = {
        {"NoConfig", "level: track configuration \"Tracks\\NoConfig\\NoConfig.cfg\" cannot be read\n"},
        {"NoScene",
         "level: \"Tracks\\NoScene\\NoScene.cfg\" cannot be raced: its scene \"Tracks\\NoScene\\NoScene.lws\" cannot "
         "be read\n"},
        {"NoGround",
         "level: \"Tracks\\NoGround\\NoGround.cfg\" cannot be raced: nothing to drive on under start place 0 (an "
         "object of its scene \"Tracks\\Meadow\\Meadow.lws\" or its description under \"Tracks\\NoGround\" is "
         "missing)\n"},
    };
    // As the game shows it: the loading picture of the chosen track (NoGround
    // races Meadow's scene) with its texts in the title font.
    context.titleFont = Font_Load("QZ_KartFont", "Karts");
    Loading_Init();
    Loading_Stop();
    ASSERT_EQ(Loading_SetTrackPicture("Tracks\\Meadow\\Meadow.cfg", 0), 1u);
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        StartRace(1, 4, c.track);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(TruckMain_GetState()->trackFailed, 1u) << c.track;
        Game_SetNextProcess(NEXT_PROCESS_RACE);
        Run(1.0f);
        EXPECT_EQ(Game_GetNextProcess(), u32{NEXT_PROCESS_RACE}) << c.track << ": waits for Enter";
        EXPECT_EQ(TruckMain_GetState()->racePhase, u32{PHASE_WAITING}) << c.track << ": no race";
        if (std::string(c.track) == "NoGround") {
            // "This track cannot be loaded" and "Some of its files are missing
            // or damaged." over the darkened loading picture (Meadow from
            // above, on black at the sides), "Press Enter" on the band at
            // the foot; none of the picture's loading texts.
            BeginFrame(0xFF000000);
            TruckMain_Render(nullptr);
            EXPECT_TRUE(MatchesGoldenImage("race_track_not_loaded", EndFrame()));
        }
        TruckMain_Shutdown(nullptr);
    }
    SlideList_Free(&context.loadingText);
    Font_Release(context.titleFont);
    context.titleFont = nullptr;
}

}  // namespace
