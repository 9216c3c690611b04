// The computer driver in a race on the flat floor: when its target waypoint
// moves on, and the held boost it uses now and then.
#include <gtest/gtest.h>

#include <cmath>

#include "base/crand.h"
#include "game/frontend/gamestate.h"
#include "game/race/driver/aidriver.h"
#include "game/race/driver/computerdriver.h"
#include "game/race/kart/mine.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckground.h"
#include "game/race/kart/truckorder.h"
#include "game/race/kart/truckweapons.h"
#include "game/race/racingline.h"
#include "game/race/world/scenery.h"
#include "weapons_fixture.h"

namespace {

// One computer kart on its start place at the origin facing +z, and a
// racing line far down -z: waypoint 0 at z = -700, waypoint 1 at z = -550
// (reached heading +z, towards the kart), then 2 and 3 beside them at
// x = 60. Each waypoint has a corner distance of 10: the kart is about to
// pass one once it lies less than 2 before it.
class ComputerDriverTest : public WeaponsTest {
protected:
    void SetUp() override {
        WeaponsTest::SetUp();
        StartRace(1, {{"__Waypoint0_10_10", 0, 0.5f, -700},
                      {"__Waypoint1_10_10", 0, 0.5f, -550},
                      {"__Waypoint2_10_10", 60, 0.5f, -550},
                      {"__Waypoint3_10_10", 60, 0.5f, -700}});
        ASSERT_EQ(RacingLine_GetCount(), 4u);
        Ai_Create(Kart(0), &ai);
    }
    static TruckData* Data() { return Truck_GetData(Kart(0)); }

    AiController ai{};
};

// The target waypoint moves on only once the kart is about to pass it and,
// unless it is the waypoint just before the kart's own (the one its lap
// count heads for), only from closer than 500; force moves it on at once.
TEST_F(ComputerDriverTest, TheTargetMovesOnFromWithin500) {
    struct Case {
        f32 z;     // the kart's place on the line x = 0
        u32 own;   // the kart's own waypoint
        u32 force;
        u32 moved;
        const char* why;
    };
    const Case cases[] = {
        {0.0f, 3, 0, 0, "past waypoint 1 but 550 from it"},
        {-100.0f, 3, 0, 1, "past waypoint 1 and 450 from it"},
        {-49.0f, 3, 0, 0, "501 from it"},
        {-51.0f, 3, 0, 1, "499 from it"},
        {0.0f, 2, 0, 1, "550 away, but it is the waypoint just before the kart's own"},
        {0.0f, 3, 1, 1, "forced"},
        {-560.0f, 2, 0, 0, "10 before waypoint 1: not about to pass it"},
        {-551.0f, 2, 0, 1, "1 before waypoint 1: about to pass it"},
    };
    for (const Case& c : cases) {
        ai.waypoint = RacingLine_GetWaypoint(1);
        Data()->currentWaypoint = c.own;
        PlaceKart(0, {0.0f, 0.6f, c.z});
        EXPECT_EQ(Ai_AdvanceWaypoint(&ai, c.force), c.moved) << c.why;
        EXPECT_EQ(ai.waypoint->index, c.moved ? 2u : 1u) << c.why;
        EXPECT_NEAR(Truck_GetLineValue(Kart(0)), std::fabs(550.0f + c.z), 0.2f) << c.why << ": the distance to it";
    }
}

// Moving on to waypoint 1 clamps the kart's distance to 50 only for a kart
// that is out of the race: a racing kart keeps its distance.
TEST_F(ComputerDriverTest, MovingOnToWaypointOneKeepsARacingKartsDistance) {
    ai.waypoint = RacingLine_GetWaypoint(0);  // reached heading -x, from waypoint 3
    Data()->currentWaypoint = 1;
    PlaceKart(0, {0.0f, 0.6f, -620.0f});
    ASSERT_EQ(Ai_AdvanceWaypoint(&ai, 0), 1u);
    EXPECT_EQ(ai.waypoint->index, 1u);
    EXPECT_NEAR(Truck_GetLineValue(Kart(0)), 80.0f, 0.1f);
}

// One frame in a hundred the driver presses the boost button, as a person
// does: over 3000 frames about 30 presses, each alone.
TEST_F(ComputerDriverTest, TheDriverPressesBoostOneFrameInAHundred) {
    Crt_Srand(11);
    u32 presses = 0;
    for (u32 frame = 0; frame < 3000; ++frame) {
        Truck_ClearControls();
        Ai_Update(&ai);
        presses += Truck_GetRaceControls()->boost;
    }
    EXPECT_GE(presses, 15u);
    EXPECT_LE(presses, 50u);
}

// A computer kart holding a turbo pickup sets it off within a few seconds
// of racing, through the same pickup path as a person's boost button.
TEST_F(ComputerDriverTest, AHeldTurboGoesOffInTheRace) {
    Crt_Srand(3);
    Data()->heldPickup = PICKUP_TURBO;
    f32 t = 0.0f;
    for (; t < 20.0f && Data()->heldPickup == PICKUP_TURBO; t += 1.0f / 30.0f) Run(1.0f / 30.0f);
    EXPECT_LT(t, 20.0f) << "the turbo was never used";
    EXPECT_EQ(Data()->heldPickup, u32{PICKUP_NONE});
    EXPECT_GT(Data()->turboTime, 0.0f);
}

// The driver aims at shares of its kart's top speed with the grip of the
// ground under the kart: a kart at 45 mph with a top speed of 60 (the
// sample 100cc kart), parked on a straight far from the waypoint ahead,
// drives on for the full 60 on the road (parameter 0) and brakes on a slow
// patch (1), where its top speed is half.
class ComputerDriverGroundTest : public WeaponsTest, public testing::WithParamInterface<u32> {};

TEST_P(ComputerDriverGroundTest, TheTopSpeedAimedAtTakesTheGroundsGrip) {
    const u32 onPatch = GetParam();
    std::vector<Marker> nodes = {{"__Waypoint0_10_10", 0, 0.5f, 100},
                                 {"__Waypoint1_10_10", 0, 0.5f, 250},
                                 {"__Waypoint2_10_10", 60, 0.5f, 250},
                                 {"__Waypoint3_10_10", 60, 0.5f, 100}};
    if (onPatch) nodes.push_back(AddGroundPad(-10.0f, -10.0f, 10.0f, 10.0f, GROUND_SLOW));
    StartRace(1, nodes);
    PlaceKart(0, {0.0f, 0.6f, 0.0f});
    Truck_SetParked(Kart(0), 1);
    Run(0.2f);
    ASSERT_FLOAT_EQ(Truck_GetTopSpeed(Kart(0)), onPatch ? 30.0f : 60.0f);
    AiController ai = {};
    Ai_Create(Kart(0), &ai);
    ai.waypoint = RacingLine_GetWaypoint(1);
    ai.lineParam = -250.0f;
    Truck_GetData(Kart(0))->speed = 45.0f;
    Ai_Update(&ai);
    EXPECT_EQ(ai.braking, onPatch);
}

INSTANTIATE_TEST_SUITE_P(RoadAndSlowPatch, ComputerDriverGroundTest, testing::Values(0u, 1u));

// Two computer karts parked on a straight racing line: kart 0 at the origin
// facing +z, kart 1 rivalZ from it along the road and turned across it, so
// that it never shoots back.
class ParkedRivalsTest : public WeaponsTest {
protected:
    void StartParked(f32 rivalZ) {
        StartRace(2, {{"__Waypoint0_10_10", 0, 0.5f, 100},
                      {"__Waypoint1_10_10", 0, 0.5f, 150},
                      {"__Waypoint2_10_10", 60, 0.5f, 150},
                      {"__Waypoint3_10_10", 60, 0.5f, 100}});
        PlaceKart(0, {0.0f, 0.6f, 0.0f});
        PlaceKart(1, {0.0f, 0.6f, rivalZ}, {1.0f, 0.0f, 0.0f});
        for (u32 i = 0; i < 2; ++i) Truck_SetParked(Kart(i), 1);
    }
    // Parked, the karts would be put back as stuck after three seconds.
    static void KeepParked() {
        for (u32 i = 0; i < 2; ++i) Truck_GetComputerDriver(Kart(i))->stuckTimer = 0.0f;
    }
};

// A computer kart with mines and a rival close behind it lays a mine now
// and then (a frame in 500): on that frame its driver has chosen slot 2 and
// fired, and the kart has one mine fewer, now on the road. Both karts stand
// parked (their drivers never give up on them); the rival faces across, so
// it never shoots back.
TEST_F(ParkedRivalsTest, AComputerLaysAMineForARivalBehindIt) {
    StartParked(-15.0f);
    TruckData* d = Truck_GetData(Kart(0));
    d->weapons[2].ammo = 3;
    Crt_Srand(5);
    u32 frames = 0;
    for (; frames < 5000 && d->weapons[2].ammo == 3; ++frames) {
        KeepParked();
        Run(1.0f / 30.0f);
    }
    ASSERT_LT(frames, 5000u) << "no mine laid";
    EXPECT_EQ(Ai_GetAttackFired(Truck_GetComputerDriver(Kart(0))), 1u);
    EXPECT_EQ(d->currentWeapon, 2u);
    EXPECT_EQ(d->weapons[2].ammo, 2);
    EXPECT_EQ(Dynamic(Mine_Constructor).size(), 1u);
}

// A computer draws a weapon against a kart close ahead at the same rate
// whoever drives it and on every difficulty: the gun one frame in 8. The
// rival stands parked across the road, so it never shoots back, and is kept
// whole under the rounds.
TEST_F(ParkedRivalsTest, AComputerDrawsAgainstEveryKartAlike) {
    StartParked(15.0f);
    struct Case {
        u32 difficulty;
        u32 person;  // the rival counts as a person's kart
    } cases[] = {{1, 1}, {1, 0}, {2, 1}, {3, 1}};
    Crt_Srand(5);
    constexpr u32 kFrames = 1600;
    for (const Case& c : cases) {
        Game_SetDifficulty(c.difficulty);
        Truck_GetData(Kart(1))->computerDriven = c.person ? 0 : 1;
        u32 fired = 0;
        for (u32 frame = 0; frame < kFrames; ++frame) {
            KeepParked();
            Truck_SetHealthRaw(Kart(1), 100.0f);
            Run(1.0f / 30.0f);
            fired += Ai_GetAttackFired(Truck_GetComputerDriver(Kart(0)));
        }
        EXPECT_NEAR(static_cast<f32>(fired) / kFrames, 1.0f / 8.0f, 0.3f / 8.0f)
            << "difficulty " << c.difficulty << ", person " << c.person;
    }
    Game_SetDifficulty(2);
}

}  // namespace
