/*
 * Checks how a track's configuration and scene turn into a level, from a complete load down to
 * single keys and marker names. The full load and the failure cases go through TruckMain_Init and
 * TruckMain_Shutdown, while the narrower tests call TrackConfig_Read on small written files or
 * hand single nodes to TruckMain_SceneNodeHook. Race setup, players and the racing line live
 * outside the test bodies, so each test sets what it depends on before the call. The tests that
 * expect a refusal capture stderr and look for the offending name in it.
 */
#include "game/race/trackconfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/objects/framenode.h"
#include "engine/physics/bodymodel.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsscene.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "phdynamics/world/standardsubspace.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/players.h"
#include "game/race/racingline.h"
#include "game/race/truckmain.h"
#include "level_fixture.h"

namespace {

using TrackConfigTest = LevelTest;

// The sample track Meadow as the build made it: its configuration and the
// markers of its scene become the level.
TEST_F(TrackConfigTest, ASampleTrackLoadsFromItsConfiguration) {
    CopySampleTrack("Meadow");
    RaceSetup_SetTrackConfig("Tracks\\Meadow\\Meadow.cfg", 0);
    Game_SetMaxVehicles(16);
    Game_SetVehicleCount(4);
    for (i32 slot = 0; slot < 4; ++slot) RaceSetup_SetComputerDriven(1, slot);
    // Memory, world and pick list are made in this order, and the road is in place before
    // TruckMain_Init looks for ground under the start places. The end of the test undoes the steps
    // in reverse.
    Physics_InitMemory();
    const u32 sizes[PHYSICS_LIST_COUNT] = {16, 16, 4, 4};
    testing::internal::CaptureStdout();  // the physics library's banner
    PhysicsWorld* world = Physics_CreateWorld(sizes);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(world, nullptr);
    Game_SetPhysicsWorld(world);
    Physics_CreatePickList();
    // The track's road (its object description is not in this folder): the
    // race finds it under its start places.
    std::filesystem::copy_file(std::string(ORX_BINARY_DIR) + "/game/Data/Tracks/Meadow/Meadow.lwo",
                               "Data/Tracks/Meadow/Meadow.lwo");
    PhysicsBody* road = Physics_CreateBodyFromModelUnscaled("Tracks\\Meadow\\Meadow.lwo", world, 0.0f, BODYMODEL_MESH);
    ASSERT_NE(road, nullptr);
    const f32 origin[3] = {0.0f, 0.0f, 0.0f};
    Physics_AddBody(world, road, origin, nullptr, nullptr);
    Physics_AddToPickList(road);
    TruckMain_Init(nullptr);
    ASSERT_EQ(TruckMain_GetQuit(), 0u);
    ASSERT_EQ(TruckMain_GetState()->trackFailed, 0u);
    // Gravity is read back from the physics library's own subspace, which shows that the
    // configured value reached the simulation and not just the track settings.
    EXPECT_FLOAT_EQ(world->scene->subspace->getGravity()[1], -9.81f);

    const TrackSettings* track = TruckMain_GetTrackSettings();
    EXPECT_STREQ(track->mapFilename, "Tracks\\Meadow\\Meadow.lws");
    EXPECT_STREQ(track->configRoot, "Tracks\\Objects");
    EXPECT_FLOAT_EQ(TruckMain_GetNearClip(), 0.5f);
    EXPECT_FLOAT_EQ(TruckMain_GetFarClip(), 1200.0f);
    EXPECT_EQ(TruckMain_HasFarClipPerView(), 0u);
    EXPECT_FLOAT_EQ(track->gravity, -9.81f);
    EXPECT_EQ(track->fogColour, 0xFFB0CEECu);  // 176, 206, 236 as 0xAARRGGBB
    EXPECT_FLOAT_EQ(track->fogStart, 220.0f);
    EXPECT_FLOAT_EQ(Progress_GetTrackTime(), 54.0f);  // the time unlock's time to beat

    // The racing line: every waypoint filled and measured, the shares a lap.
    const u32 count = RacingLine_GetCount();
    ASSERT_GE(count, 8u);
    // The total covers the line three times: 8 waypoints, the fewest accepted above, would give
    // 24.
    EXPECT_EQ(RacingLine_GetRaceTotal(), count * 3);
    f32 shares = 0.0f;
    for (u32 i = 0; i < count; ++i) {
        const RacingLineWaypoint* w = RacingLine_GetWaypoint(i);
        // Masking first lets a waypoint carry other flags as well without failing the check.
        ASSERT_EQ(w->flags & WAYPOINT_FILLED, WAYPOINT_FILLED) << i;
        EXPECT_GT(w->halfWidth, 0.0f) << i;
        EXPECT_NEAR(Vector3d_Length(&w->lateral), 1.0f, 1e-4f) << i;
        EXPECT_NEAR(w->lateral.y, 0.0f, 1e-4f) << i;
        EXPECT_GE(w->cornerSpeedFactor, 0.1f);
        EXPECT_LE(w->cornerSpeedFactor, 1.0f);
        EXPECT_LE(w->fullSpeedFactor, 1.0f);
        // A waypoint's startShare is the sum of the shares before it, so the running sum is
        // compared first and increased afterwards. Shares of 0.10 and 0.15 would put the third
        // waypoint at 0.25.
        EXPECT_NEAR(w->startShare, shares, 1e-4f) << i;
        shares += w->share;
        // The direction of travel points from the waypoint before to this one.
        Vector3d along;
        // The loop begins at waypoint 0, so RacingLine_Previous must give a usable neighbour for
        // the first one too. Only the sign of the dot product counts: above zero means that the
        // two directions are less than 90 degrees apart.
        Vector3d_Sub(&along, &w->position, &RacingLine_Previous(w)->position);
        EXPECT_GT(Vector3d_Dot(&along, &w->direction), 0.0f) << i;
    }
    EXPECT_NEAR(shares, 1.0f, 1e-4f);

    // Four racers on four different start places.
    ASSERT_EQ(Players_GetCount(), 4u);
    // A start place still at the origin counts as never set. The inner loop stops below i, so each
    // of the six pairs is compared once and no racer with itself; the squared distance must exceed
    // 1, which keeps them more than one unit apart.
    for (u32 i = 0; i < 4; ++i) {
        const PlayerRecord* r = Players_GetRecord(i);
        EXPECT_GT(Vector3d_LengthSquared(&r->startPosition), 0.0f) << i;
        for (u32 j = 0; j < i; ++j)
            EXPECT_GT(Vector3d_DistanceSquared(&r->startPosition, &Players_GetRecord(j)->startPosition), 1.0f);
    }
    // The race is shut down while its physics world still exists. The road then leaves the pick
    // list and the world before it is destroyed, and the game's pointer to the world is cleared
    // before the world goes.
    TruckMain_Shutdown(nullptr);
    Physics_RemoveFromPickList(road);
    Physics_RemoveBody(world, road);
    Physics_DestroyBody(world, road);
    Physics_DestroyPickList();
    Game_SetPhysicsWorld(nullptr);
    Physics_DestroyWorld(world);
    Physics_Shutdown();
}

TEST_F(TrackConfigTest, KeysAndTheirDefaults) {
    struct Case {
        const char* what;
        std::string keys;
        u32 views;
        // These are the distances in effect once defaults are applied, not necessarily the raw
        // values in the settings.
        f32 nearClip, farClip;
        u32 perView;
        u32 fog;
        f32 fogStart;
        u32 weatherCount;
    };
    // FarClipDistance2 counts only with two views: 400 then replaces 900 and farClipPerView
    // becomes 1, while one view keeps 900. Colour parts are cut to whole numbers, so 255.9 gives
    // 0xFF, and a given colour gets full alpha; without one the fog colour stays 0. The weather
    // list stops at seven entries, so eight names give a count of 7.
    const Case cases[] = {
        {"nothing given", "    MapFilename = A.lws\n", 1, 0.5f, 1000.0f, 0, 0, 5.0f, 0},
        {"zero clips", "    NearClipDistance = 0\n    FarClipDistance = 0\n", 1, 0.5f, 1000.0f, 0, 0, 5.0f, 0},
        {"two views", "    FarClipDistance = 900\n    FarClipDistance2 = 400\n", 2, 0.5f, 400.0f, 1, 0, 5.0f, 0},
        {"one view", "    FarClipDistance = 900\n    FarClipDistance2 = 400\n", 1, 0.5f, 900.0f, 0, 0, 5.0f, 0},
        {"red fog", "    FogColourRGB = 255,0,0\n    FogStart = 30\n", 1, 0.5f, 1000.0f, 0, 0xFFFF0000u, 30.0f, 0},
        {"blue fog", "    FogColourRGB = 0,0,255.9\n", 1, 0.5f, 1000.0f, 0, 0xFF0000FFu, 5.0f, 0},
        {"eight weathers", "    Weather = Rain,Snow,Fog,Wind,Hail,Sleet,Storm,Sun\n", 1, 0.5f, 1000.0f, 0, 0, 5.0f, 7},
        {"two weathers", "    Weather = Rain, Snow\n", 1, 0.5f, 1000.0f, 0, 0, 5.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTrackConfig("Tracks\\Keys.cfg", c.keys);
        ConfigFile* cfg = Cfg_Open("Tracks\\Keys.cfg");
        ASSERT_NE(cfg, nullptr);
        TrackSettings settings;
        TrackConfig_Read(cfg, c.views, &settings);
        Cfg_Close(cfg);
        // A clip distance of 0 in the settings stands for the default, so it is replaced by 0.5
        // here and by 1000 below before comparing. A missing key and an explicit zero therefore
        // come out the same.
        EXPECT_FLOAT_EQ(settings.nearClip != 0.0f ? settings.nearClip : 0.5f, c.nearClip);
        EXPECT_FLOAT_EQ(settings.farClip != 0.0f ? settings.farClip : 1000.0f, c.farClip);
        EXPECT_EQ(settings.farClipPerView, c.perView);
        EXPECT_EQ(settings.fogColour, c.fog);
        EXPECT_FLOAT_EQ(settings.fogStart, c.fogStart);
        EXPECT_EQ(settings.weatherCount, c.weatherCount);
    }
}

// A file that is missing, or that names no scene, makes no level: the race
// says so and waits for Enter to go back to the front end.
TEST_F(TrackConfigTest, ATrackThatCannotBeReadSendsTheRaceBack) {
    WriteTrackConfig("Tracks\\NoMap.cfg", "    FarClipDistance = 300\n");
    for (const char* name : {"Tracks\\Missing\\Missing.cfg", "Tracks\\NoMap.cfg"}) {
        RaceSetup_SetTrackConfig(name, 0);
        // Set beforehand so that the check after the update can show that the waiting failure
        // screen has not yet asked for another process.
        Game_SetNextProcess(NEXT_PROCESS_RACE);
        testing::internal::CaptureStderr();
        TruckMain_Init(nullptr);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(name), std::string::npos);
        // Only the address of this variable matters. Getting the same pointer back from
        // TruckMain_Update means that the process carries on, so the pointer is compared and never
        // used as a real Process.
        int process = 0;
        EXPECT_EQ(TruckMain_GetState()->trackFailed, 1u) << name;
        EXPECT_EQ(TruckMain_Update(reinterpret_cast<Process*>(&process), 0.02f), reinterpret_cast<Process*>(&process))
            << name;
        EXPECT_EQ(Game_GetNextProcess(), NEXT_PROCESS_RACE) << name;
        // Shutdown follows a failed start as well, so the next name begins with a fresh
        // TruckMain_Init.
        TruckMain_Shutdown(nullptr);
    }
}

// A track scene that gives no drawable track is refused with one line that
// names it: the sample Meadow's scene cut in half (it reads as a shorter
// scene: the road and the first markers, but not its sun and ambient light
// at the end) and an empty scene. Raced, either would run in the dark.
TEST_F(TrackConfigTest, AScenePastWhichNothingIsLitIsNotRaced) {
    CopySampleTrack("Meadow");
    // The complete text is read before the loop overwrites the file with its first half.
    const std::string whole = HostContents("Data/Tracks/Meadow/Meadow.lws");
    // Makes sure that the uncut scene does have ambient light; otherwise the refusal of the
    // shortened one would say nothing about the cut.
    ASSERT_NE(whole.find("AmbIntensity"), std::string::npos);
    WriteTrackConfig("Tracks\\Empty\\Empty.cfg", "    MapFilename = Tracks\\Empty\\Empty.lws\n");
    // Just a header and a frame range: the scene is well formed but holds no objects and no
    // lights.
    MakeFile("Data/Tracks/Empty/Empty.lws", "LWSC\r\n1\r\n\r\nFirstFrame 1\r\nLastFrame 60\r\n\r\n");
    struct Case {
        const char* config;
        const char* scene;
        std::string text;
    } cases[] = {
        {"Tracks\\Meadow\\Meadow.cfg", "Tracks\\Meadow\\Meadow.lws", whole.substr(0, whole.size() / 2)},
        {"Tracks\\Empty\\Empty.cfg", "Tracks\\Empty\\Empty.lws", ""},
    };
    for (const Case& c : cases) {
        // An empty text means that the scene file is already in place, as it is for the Empty
        // track, and the Meadow scene is left alone.
        if (!c.text.empty()) MakeFile("Data/Tracks/Meadow/Meadow.lws", c.text);
        RaceSetup_SetTrackConfig(c.config, 0);
        Game_SetNextProcess(NEXT_PROCESS_RACE);
        testing::internal::CaptureStderr();
        TruckMain_Init(nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        // The message has to quote the scene's path, not the configuration's, exactly as the
        // MapFilename key spells it.
        EXPECT_NE(log.find(std::string("its scene \"") + c.scene + "\" lights nothing"), std::string::npos) << log;
        EXPECT_EQ(TruckMain_GetState()->trackFailed, 1u) << c.config;
        int process = 0;
        EXPECT_EQ(TruckMain_Update(reinterpret_cast<Process*>(&process), 0.02f), reinterpret_cast<Process*>(&process))
            << "the failure's screen waits for Enter";
        TruckMain_Shutdown(nullptr);
    }
}

// The hook sees each node with its base name; markers are read from the
// node's whole name, at fixed places counted from its start.
TEST_F(TrackConfigTest, TheSceneHookTakesMarkersAndLeavesOutCollectables) {
    Players_Create();
    // Four players are needed because the marker __TruckPosition3 sets the start position of
    // record 3.
    for (u32 i = 0; i < 4; ++i) Players_AddPlayer("", nullptr, i, PLAYER_COMPUTER);
    struct Case {
        u32 gameType;
        const char* name;
        const char* base;
        // What the hook returns: 1 when it takes the node, 0 when the node stays an ordinary part
        // of the scene.
        u32 consumed;
        i32 waypoint;  // the slot filled, -1 none
        i32 start;     // the start place set, -1 none
    };
    // The index of a waypoint is read after the ten characters of "__Waypoint", giving 12 for
    // __Waypoint12_x. In Fence__Waypoint5_3 that place holds the letter p, so the index comes out
    // as 0 and not 5. The base name "_" given with __TruckPosition3 shows that the marker is
    // recognised from the whole name. Stars are taken in free drive but kept in a single race, and
    // star2 is not mistaken for star.
    const Case cases[] = {
        {GAMETYPE_FREE_DRIVE, "star_01", "star", 1, -1, -1},
        {GAMETYPE_TIME_UNLOCK, "pickup_special_02", "pickup_special", 1, -1, -1},
        {GAMETYPE_SINGLE_RACE, "star_01", "star", 0, -1, -1},  // races keep their stars
        {GAMETYPE_FREE_DRIVE, "star2_01", "star2", 0, -1, -1},
        {GAMETYPE_CUP, "__Waypoint12_x", "__Waypoint12", 1, 12, -1},
        {GAMETYPE_CUP, "__TruckPosition3", "_", 1, -1, 3},
        {GAMETYPE_CUP, "Fence__Waypoint5_3", "Fence__Waypoint5", 1, 0, -1},  // index read at the fixed place
        {GAMETYPE_CUP, "__Fixed_Camera4", "__Fixed", 1, -1, -1},
        {GAMETYPE_CUP, "Cone_01", "Cone", 0, -1, -1},
    };
    // No coordinate is zero, so a copied position can be told from the cleared start positions.
    const Vector3d at = {3.0f, 1.0f, -7.0f};
    FrameNode* root = FrameNode_Create(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceSetup_SetGameType(c.gameType);
        // Waypoints and start positions are wiped for each case, so whatever is found afterwards
        // came from this case's node alone.
        RacingLine_Reset();
        for (u32 i = 0; i < 4; ++i) Players_GetRecord(i)->startPosition = {0, 0, 0};
        FrameNode* node = FrameNode_Create(root);
        // Name and position must be set before the hook runs, since it reads the marker from the
        // one and copies the other into the level.
        FrameNode_SetName(node, c.name);
        FrameNode_SetPosition(node, &at);
        EXPECT_EQ(TruckMain_SceneNodeHook(node, c.base), c.consumed);
        if (c.waypoint >= 0) {
            const RacingLineWaypoint* w = RacingLine_GetWaypoint(static_cast<u32>(c.waypoint));
            EXPECT_EQ(w->flags & WAYPOINT_FILLED, WAYPOINT_FILLED);
            EXPECT_FLOAT_EQ(w->position.z, -7.0f);
        } else {
            EXPECT_EQ(RacingLine_GetCount(), 0u);
        }
        // All four records are looked at, so a marker that moved the wrong racer, or more than
        // one, fails as surely as one that moved none.
        for (u32 i = 0; i < 4; ++i) {
            const bool set = static_cast<i32>(i) == c.start;
            EXPECT_EQ(Players_GetRecord(i)->startPosition.x == 3.0f, set) << i;
        }
        FrameNode_Destroy(node);
    }
    FrameNode_Destroy(root);
    Players_Destroy();
}

TEST_F(TrackConfigTest, IndicesPastTheTablesAreRefused) {
    Players_Create();
    Players_AddPlayer("", nullptr, 0, PLAYER_COMPUTER);
    // One index too large for each kind of marker. The hook still returns 1, so a refused marker
    // counts as taken, but it is named on stderr.
    for (const char* name : {"__Waypoint150", "__TruckPosition16", "__Fixed_Camera100"}) {
        FrameNode* node = FrameNode_Create(nullptr);
        FrameNode_SetName(node, name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(TruckMain_SceneNodeHook(node, "_"), 1u) << name;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(name), std::string::npos) << name;
        FrameNode_Destroy(node);
    }
    // Checked after all three names: the refused waypoint must not have lengthened the racing
    // line.
    EXPECT_EQ(RacingLine_GetCount(), 0u);
    Players_Destroy();
}

}  // namespace
