#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/appframe.h"
#include "engine/objects/animpath.h"
#include "engine/objects/framenode.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/vehicle.h"
#include "engine/platform/input.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padmap.h"
#include "game/frontend/racesetup.h"
#include "game/race/driver/aidriver.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckground.h"
#include "game/race/kart/truckorder.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/racingline.h"
#include "game/race/truckmain.h"
#include "os/dinput/script_fixture.h"
#include "race_world_fixture.h"
#include "scripted_keys.h"
#include "tools/cfbc/compile.h"

namespace {

// A level of twelve waypoints on a ring of radius 40 round the origin, run
// anticlockwise seen from above, on open ground (a ball so large that it is
// flat under the karts). Two people race: pad 0 plays on the keyboard from
// an input script, pad 1 has no device and its kart waits on the line.
class HumanRaceTest : public RaceWorldTest {
protected:
    void SetUp() override {
        RaceWorldTest::SetUp();
        ground = Physics_CreateSphereBody(world, 5000.0f, 0.0f);
        ASSERT_NE(ground, nullptr);
        const f32 centre[3] = {0.0f, -5000.0f, 0.0f};
        Physics_AddBody(world, ground, centre, nullptr, nullptr);
        Physics_AddToPickList(ground);
        // The game's reset time for a kart that pushes without moving.
        MakeFile("gamedata.cfg", "GameData\n    Misc\n        VehicleResetTime = 3.0\n");
        std::string error;
        ASSERT_TRUE(Cfbc_Compile("gamedata.cfg", "GameData.cfg", ".", &error)) << error;
        GameData_Load();
    }
    void TearDown() override {
        TruckMain_Shutdown(nullptr);
        Input_Shutdown();
        script.reset();
        Physics_RemoveFromPickList(ground);
        Physics_RemoveBody(world, ground);
        Physics_DestroyBody(world, ground);
        RaceWorldTest::TearDown();
    }
    // Side by side behind waypoint 0 unless the start places are given.
    void Start(const std::string& keys, std::vector<Marker> nodes = {{"__TruckPosition0", kRadius, 0.5f, -6.0f},
                                                                    {"__TruckPosition1", kRadius + 5.0f, 0.5f, -6.0f}}) {
        script = std::make_unique<ScriptedInput>(keys);
        App_GetRecord()->window = reinterpret_cast<HWND>(0x1000);  // any window will do for the input layer
        Input_Init();
        PadMap_Init();
        for (u32 i = 0; i < kWaypoints; ++i) {
            const f32 a = 1.5707963f + 6.2831853f * static_cast<f32>(i) / static_cast<f32>(kWaypoints);
            nodes.push_back({"__Waypoint" + std::to_string(i), kRadius * std::sin(a), 0.5f, -kRadius * std::cos(a)});
        }
        StartRace(nodes, 2, false);
    }
    // One frame of the program: the devices, then the race process.
    static void Frame(f32 dt) {
        Input_UpdateDevices(dt);
        TruckMain_Update(nullptr, dt);
    }
    static GameObject* Kart(u32 i) { return Players_GetRecord(i)->kart; }
    // Return held from the first frame: the countdown run out, and player
    // 1's kart then parked so that it cannot move (the race parks the karts
    // for the countdown and sets them driving at the start: parked after
    // it, the kart stays so).
    void StartStuckWithReturnHeld(f32 dt) {
        Start("0 keyboard RETURN 1\n");
        for (u32 frame = 0; frame < 25 * 10 && TruckMain_GetState()->racePhase != PHASE_RACING; ++frame) Frame(dt);
        ASSERT_EQ(TruckMain_GetState()->racePhase, PHASE_RACING);
        Vehicle_SetMode(world, Truck_GetVehicle(Kart(0)), VEHICLE_MODE_PARKED);
    }

    static constexpr f32 kRadius = 40.0f;
    static constexpr u32 kWaypoints = 12;
    PhysicsBody* ground = nullptr;
    std::unique_ptr<ScriptedInput> script;
};

// Objects on animation paths watch out for the people's karts: each is its
// slot's target.
TEST_F(HumanRaceTest, PeoplesKartsAreTheTargetsOfObjectsOnPaths) {
    Start("");
    for (u32 i = 0; i < 2; ++i) EXPECT_EQ(AnimPath_GetSettings()->targets[i], Kart(i)) << i;
}

// Return (accelerate) and the left arrow held from the first frame: the
// kart waits out the countdown, then drives its circle round the ring's
// centre, passing the waypoints in order; it leads the kart that never
// moves, counts three laps and finishes.
TEST_F(HumanRaceTest, AKartDrivenByScriptedKeysFinishesThreeLaps) {
    Start("0 keyboard RETURN 1\n0 keyboard LEFT 1\n");
    const f32 dt = 0.04f;
    u32 frame = 0;
    for (; frame < 25 * 4; ++frame) Frame(dt);
    Vector3d start;
    Truck_GetPosition(Kart(0), &start);
    EXPECT_NEAR(start.z, -6.0f, 0.5f) << "held through the countdown";
    u32 lastCounter = Truck_GetWaypointCounter(Kart(0)), steps = 0;
    for (; frame < 25 * 240 && !Truck_IsFinished(Kart(0)); ++frame) {
        Frame(dt);
        const u32 counter = Truck_GetWaypointCounter(Kart(0));
        if (counter != lastCounter) {
            EXPECT_EQ(counter, lastCounter + 1) << "one waypoint at a time, in order";
            ++steps;
        }
        lastCounter = counter;
    }
    ASSERT_EQ(Truck_IsFinished(Kart(0)), 1u) << "after " << static_cast<f32>(frame) * dt << " s";
    EXPECT_EQ(steps, 3 * kWaypoints - 1) << "three laps of the ring (waypoint 0 counts as passed at the start)";
    EXPECT_EQ(Players_GetRecord(0)->racePosition, 0u) << "ahead of the kart that never moved";
    EXPECT_EQ(Players_GetRecord(1)->racePosition, 1u);
    EXPECT_EQ(Truck_GetFinisher(0), 0) << "first over the line";
    EXPECT_GT(Truck_GetRaceTime(Kart(0)), 10.0f);
    EXPECT_EQ(Truck_IsFinished(Kart(1)), 0u);
}

// A time trial keeps its last laps newest first: the lap just done moves
// to the second entry with its whole time, and the first is the new lap's
// running time (a race keeps an entry a lap instead).
TEST_F(HumanRaceTest, ATimeTrialKeepsTheLapJustDoneSecond) {
    RaceSetup_SetGameType(GAMETYPE_FREE_DRIVE);
    Start("0 keyboard RETURN 1\n0 keyboard LEFT 1\n");
    const f32 dt = 0.04f;
    for (u32 frame = 0; frame < 25 * 60 && Truck_GetWaypointCounter(Kart(0)) < kWaypoints; ++frame) Frame(dt);
    ASSERT_EQ(Truck_GetWaypointCounter(Kart(0)), kWaypoints) << "once round the ring";
    const TruckData* data = Truck_GetData(Kart(0));
    EXPECT_GT(data->previousLapTime, 5.0f);
    EXPECT_EQ(data->lapTimes[1], data->previousLapTime) << "the lap just done";
    EXPECT_LT(data->lapTimes[0], 2.0f * dt) << "the new lap's running time";
}

// Two people race, each on a kart of their own, and each view follows its
// person's kart: the camera, once the countdown is over, stands behind its
// own kart, nearer it than the other (12 units to the side).
TEST_F(HumanRaceTest, TwoPeopleEachWatchTheirOwnKart) {
    Start("", {{"__TruckPosition0", kRadius, 0.5f, -6.0f}, {"__TruckPosition1", kRadius + 12.0f, 0.5f, -6.0f}});
    for (u32 frame = 0; frame < 25 * 6; ++frame) Frame(0.04f);
    ASSERT_NE(Kart(0), Kart(1));
    for (u32 i = 0; i < 2; ++i) {
        const PlayerRecord* r = Players_GetRecord(i);
        ASSERT_NE(r->camera, nullptr) << i;
        EXPECT_EQ(r->camera->target, Kart(i)) << i;
        Vector3d camera, own, other;
        FrameNode_GetWorldPosition(r->camera->frame, &camera);
        Truck_GetPosition(Kart(i), &own);
        Truck_GetPosition(Kart(1 - i), &other);
        EXPECT_LT(Vector3d_Distance(&camera, &own), 12.0f) << i;
        EXPECT_LT(Vector3d_Distance(&camera, &own) + 3.0f, Vector3d_Distance(&camera, &other)) << i;
    }
}

// Start places need not be numbered from the front: here slot 1's stands
// right ahead of slot 0's. From the grid through the countdown the places
// are where the karts stand (slot 1 first); and the countdown parks both
// karts, so that player 1's kart, held at full throttle with a shove from
// behind, stays on its place until the race starts, then drives off.
TEST_F(HumanRaceTest, OnTheGridThePlacesAreTheGridsAndTheKartsAreParked) {
    Start("0 keyboard RETURN 1\n", {{"__TruckPosition0", kRadius, 0.5f, -14.0f}, {"__TruckPosition1", kRadius, 0.5f, -6.0f}});
    EXPECT_EQ(Players_GetRecord(1)->racePosition, 0u) << "on the grid";
    EXPECT_EQ(Players_GetRecord(0)->racePosition, 1u) << "on the grid";
    const f32 dt = 0.04f;
    u32 countdownFrames = 0;
    Vector3d parked{};
    for (u32 frame = 0; frame < 25 * 10 && TruckMain_GetState()->racePhase != PHASE_RACING; ++frame) {
        Frame(dt);
        if (TruckMain_GetState()->racePhase != PHASE_COUNTDOWN) continue;
        ++countdownFrames;
        EXPECT_EQ(Players_GetRecord(1)->racePosition, 0u) << "countdown frame " << countdownFrames;
        EXPECT_EQ(Players_GetRecord(0)->racePosition, 1u) << "countdown frame " << countdownFrames;
        if (countdownFrames == 50) {
            // Parked by now: a shove forward does not move it.
            Truck_GetPosition(Kart(0), &parked);
            const f32 shove[3] = {0.0f, 0.0f, 3000.0f};
            Physics_ApplyImpulse(Vehicle_GetChassisBody(Truck_GetVehicle(Kart(0))), shove);
        }
    }
    ASSERT_GT(countdownFrames, 75u);
    ASSERT_EQ(TruckMain_GetState()->racePhase, PHASE_RACING);
    Vector3d start;
    Truck_GetPosition(Kart(0), &start);
    EXPECT_NEAR(start.z, parked.z, 0.1f) << "parked through the countdown";
    for (u32 frame = 0; frame < 25 * 2; ++frame) Frame(dt);
    Vector3d away;
    Truck_GetPosition(Kart(0), &away);
    EXPECT_GT(away.z - start.z, 3.0f) << "driving once the race runs";
}

// Return held from the first frame; once the race runs the kart is parked
// so that it cannot move: after the reset time of pushing at a standstill
// and a quarter second of fade it is set down on the line, once, with the
// fade cleared.
TEST_F(HumanRaceTest, APersonsKartPushingWithoutMovingIsSetDownOnTheLine) {
    const f32 dt = 0.04f;
    ASSERT_NO_FATAL_FAILURE(StartStuckWithReturnHeld(dt));
    Vector3d last;
    Truck_GetPosition(Kart(0), &last);
    std::vector<f32> setDown;
    for (u32 frame = 1; frame <= 25 * 5; ++frame) {
        Frame(dt);
        Vector3d p;
        Truck_GetPosition(Kart(0), &p);
        if (Vector3d_Distance(&p, &last) > 0.5f) setDown.push_back(static_cast<f32>(frame) * dt);
        last = p;
    }
    ASSERT_EQ(setDown.size(), 1u);
    EXPECT_NEAR(setDown[0], 3.0f + 0.25f, 0.2f);
    EXPECT_EQ(Truck_GetData(Kart(0))->resetFade, 0.0f);
}

// The same stuck kart after its set-down: the fade that hid the move is
// left at 1 and falls by the frame time, half gone after half a second and
// gone after one; meanwhile the stall timer stands at 0 though Return is
// still held on the parked kart, and once the fade is over it counts again.
TEST_F(HumanRaceTest, APersonsKartSetDownFadesBackInOverASecond) {
    const f32 dt = 0.04f;
    ASSERT_NO_FATAL_FAILURE(StartStuckWithReturnHeld(dt));
    const TruckData* data = Truck_GetData(Kart(0));
    Vector3d before;
    Truck_GetPosition(Kart(0), &before);
    for (u32 frame = 0; frame < 25 * 5; ++frame) {
        Frame(dt);
        Vector3d p;
        Truck_GetPosition(Kart(0), &p);
        if (Vector3d_Distance(&p, &before) > 0.5f) break;
    }
    ASSERT_EQ(data->resetFade, 1.0f) << "set down, still faded out";
    const struct {
        u32 frames;  // after the set-down
        f32 fade;
    } steps[] = {{1, 1.0f - dt}, {12, 0.52f}, {25, 0.0f}};
    u32 frame = 0;
    for (const auto& s : steps) {
        for (; frame < s.frames; ++frame) {
            Frame(dt);
            if (data->resetFade > 0.0f) EXPECT_EQ(data->stallTimer, 0.0f) << "frame " << frame + 1 << " of the fade";
        }
        EXPECT_NEAR(data->resetFade, s.fade, 1e-4f) << s.frames << " frames after the set-down";
    }
    for (u32 more = 0; more < 5; ++more) Frame(dt);
    EXPECT_GT(data->stallTimer, 0.1f) << "pushing without moving counts again once the fade is over";
}

// The "0" key tapped on the fifth frame after the countdown.
constexpr f32 kWarpDt = 0.04f;
constexpr u32 kWarpTap = 25 * 4 + 5;

// With the control cheat on, the "0" key puts the kart beside the waypoint
// its driver heads for (up to 5 off in x and z), on the ground, off along
// the line at its top speed.
TEST_F(HumanRaceTest, TheWarpCheatPutsTheKartOnTheLineAtTopSpeed) {
    Cheat_SetControlSwitch();
    Start(ScriptedKeys::Tap(static_cast<int>(kWarpTap), "0"));
    for (u32 frame = 1; frame < kWarpTap - 2; ++frame) Frame(kWarpDt);
    ASSERT_LT(Truck_GetSpeed(Kart(0)), 1.0f) << "held on the grid";
    // The frame that sees the key puts the kart on the line.
    const RacingLineWaypoint* w = nullptr;
    for (u32 frame = 0; frame < 4 && Truck_GetSpeed(Kart(0)) < 10.0f; ++frame) {
        w = Truck_GetComputerDriver(Kart(0))->waypoint;
        Frame(kWarpDt);
    }
    ASSERT_NE(w, nullptr);
    Vector3d p;
    Truck_GetPosition(Kart(0), &p);
    const f32 top = Truck_GetTopSpeed(Kart(0));
    const f32 travelled = top / VEHICLE_MPH_PER_UNIT_PER_SECOND * kWarpDt;
    EXPECT_LE(std::fabs(p.x - w->position.x), 5.0f + travelled);
    EXPECT_LE(std::fabs(p.z - w->position.z), 5.0f + travelled);
    EXPECT_NEAR(p.y, 1.0f, 0.5f) << "one above the ground";
    EXPECT_NEAR(Truck_GetSpeed(Kart(0)), top, 0.1f * top);
    f32 v[3];
    Physics_GetLinearVelocity(Vehicle_GetChassisBody(Truck_GetVehicle(Kart(0))), v);
    EXPECT_GT((v[0] * w->direction.x + v[2] * w->direction.z) /
                  (std::hypot(v[0], v[2]) * std::hypot(w->direction.x, w->direction.z)),
              0.99f)
        << "along the line";
}

// Without the cheat the key does nothing: the kart stays on its start place.
TEST_F(HumanRaceTest, WithoutTheCheatTheWarpKeyDoesNothing) {
    Start(ScriptedKeys::Tap(static_cast<int>(kWarpTap), "0"));
    for (u32 frame = 1; frame <= kWarpTap + 1; ++frame) Frame(kWarpDt);
    Vector3d p;
    Truck_GetPosition(Kart(0), &p);
    EXPECT_NEAR(p.x, kRadius, 0.5f);
    EXPECT_NEAR(p.z, -6.0f, 0.5f);
}

}  // namespace
