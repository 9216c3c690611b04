#include "game/race/kart/truckhandling.h"

#include <gtest/gtest.h>

#include "game/frontend/racesetup.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckorder.h"

namespace {

TEST(KartHandling, ShapedSteering) {
    struct Case {
        i32 method;
        f32 deadZone, a, expected;
    } cases[] = {
        {2, 0.2f, 0.5f, 0.140625f},  // ((0.5 - 0.2) / 0.8)^2
        {2, 0.2f, -0.5f, -0.140625f},
        {1, 0.2f, 1.0f, 1.0f},
        {3, 0.0f, 0.5f, 0.125f},
        {1, 0.2f, 0.1f, 0.0f},  // inside the dead zone
        {7, 0.0f, 1.0f, 0.0f},  // unknown method
        {1, 1.0f, 1.0f, 1.0f},  // a dead zone of 1 still gives a finite full lock
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Truck_ShapeSteering(c.method, 1.0f, c.deadZone, c.a, 0.0f), c.expected, 1e-4f)
            << c.method << " " << c.deadZone << " " << c.a;
    // Smoothing approaches the shaped value from the old one.
    EXPECT_NEAR(Truck_ShapeSteering(1, 0.25f, 0.0f, 1.0f, 0.2f), 0.4f, 1e-6f);
}

TEST(KartHandling, DigitalSteeringAndDecay) {
    TruckData data = {};
    data.steerLeftSpeed = -4.0f;
    data.steerRightSpeed = 4.0f;
    data.steerDecay = 5.0f;
    RaceControls controls = {};
    controls.steerLeft = 1;
    Truck_SteerStep(&data, &controls, 0.1f);
    EXPECT_FLOAT_EQ(data.steer, -0.4f);
    controls.steerLeft = 0;
    Truck_SteerStep(&data, &controls, 0.1f);  // decays by |s| x 5 x 0.1 toward 0
    EXPECT_FLOAT_EQ(data.steer, -0.2f);
    data.steer = 0.04f;
    Truck_SteerStep(&data, &controls, 0.1f);
    EXPECT_EQ(data.steer, 0.0f);
}

TEST(KartHandling, PedalFromTheControls) {
    struct Case {
        u32 accelerate, brake, handbrake;
        f32 before, after;
    } cases[] = {
        {1, 0, 0, 0.5f, -0.4f},   // a braking pedal drops to 0 before driving
        {1, 0, 0, -0.9f, -1.0f},  // clamped
        {0, 1, 0, -0.5f, 0.2f},
        {0, 0, 0, -0.5f, 0.0f},
        {1, 0, 1, -0.5f, 0.0f},  // handbrake and accelerate never drive
        {1, 1, 1, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        TruckData data = {};
        data.accelerateSpeed = -4.0f;
        data.brakeSpeed = 2.0f;
        data.pedal = c.before;
        RaceControls controls = {};
        controls.accelerate = c.accelerate;
        controls.brake = c.brake;
        controls.handbrake = c.handbrake;
        Truck_PedalStep(&data, &controls, 0.1f);
        EXPECT_FLOAT_EQ(data.pedal, c.after) << c.accelerate << c.brake << c.handbrake << " " << c.before;
    }
}

TEST(KartHandling, DamageReducesThePedal) {
    TruckData data = {};
    data.damageReduceSpeed = 50.0f;
    data.damageReduceSpeedEffect = 0.5f;
    struct Case {
        f32 health, expected;
    } cases[] = {{100.0f, -1.0f}, {50.0f, -1.0f}, {25.0f, -0.75f}, {0.0f, -0.5f}, {-20.0f, -0.5f}};
    for (const Case& c : cases) {
        data.health = c.health;
        EXPECT_FLOAT_EQ(Truck_DamagedPedal(&data, -1.0f), c.expected) << c.health;
    }
}

// Hard speeds up the computers' karts alone, Easy slows down the persons'
// karts alone; the ground's grip scales every kart.
TEST(KartHandling, TopSpeedByDifficulty) {
    struct Case {
        u32 difficulty, computer;
        f32 grip, topSpeed;
    } cases[] = {
        {2, 0, 1.0f, 40.0f}, {2, 1, 1.0f, 40.0f},  // Normal: as configured
        {3, 1, 1.0f, 46.0f}, {3, 0, 1.0f, 40.0f},  // Hard: computers x 1.15
        {1, 0, 1.0f, 30.0f}, {1, 1, 1.0f, 40.0f},  // Easy: persons x 0.75
        {1, 0, 0.5f, 15.0f}, {3, 1, 0.5f, 23.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Truck_TopSpeed(40.0f, c.difficulty, c.computer, c.grip), c.topSpeed)
            << "difficulty " << c.difficulty << ", computer " << c.computer << ", grip " << c.grip;
}

TEST(KartHandling, EngineLoopTargets) {
    struct Case {
        f32 speed;
        u32 gear, gears;
        f32 idle, e1, e2, e3;
    } cases[] = {
        {2.0f, 2, 5, 1, 0, 0, 0},          // standing: idle only
        {30.0f, 2, 5, 0, 0.5f, 1, 0.5f},   // the middle gear
        {30.0f, 0, 5, 0, 1, 0, 0},         // first gear: low loop
        {30.0f, 4, 5, 0, 0, 0, 1},         // top gear: high loop
        {30.0f, 1, 5, 0, 0.75f, 0.5f, 0},  // Engine3 below 0.5 is silent
        {30.0f, 3, 1, 0, 1, 0, 0},         // one gear: no division by zero
        {30.0f, 3, 0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        f32 out[4];
        Truck_EngineTargets(c.speed, c.gear, c.gears, out);
        EXPECT_FLOAT_EQ(out[0], c.idle);
        EXPECT_FLOAT_EQ(out[1], c.e1) << c.gear << "/" << c.gears;
        EXPECT_FLOAT_EQ(out[2], c.e2) << c.gear << "/" << c.gears;
        EXPECT_FLOAT_EQ(out[3], c.e3) << c.gear << "/" << c.gears;
    }
}

TEST(KartHandling, EngineFrequencyFollowsTheRevs) {
    TruckData data = {};
    data.engineBase[0] = 19200.0f;
    data.engineSlope[0] = 9600.0f / 4500.0f;
    data.frequencyOffset = -500.0f;
    u32 last = 0;
    for (f32 rpm : {1000.0f, 2000.0f, 4000.0f, 5500.0f}) {
        data.smoothedEngine = rpm - 1000.0f;
        const u32 f = Truck_LoopFrequency(&data, 0);
        EXPECT_GT(f, last) << rpm;
        last = f;
    }
    EXPECT_NEAR(static_cast<f32>(last), 28300.0f, 1.0f);
    EXPECT_EQ(Truck_LoopFrequency(&data, 3), 0u);
}

TEST(KartHandling, LoopLevelsApproachTheirTargets) {
    TruckData data = {};
    data.loopTargets[1] = 1.0f;
    data.loopLevels[2] = 0.000005f;
    Truck_StepLoopLevels(&data, 0.05f);
    EXPECT_FLOAT_EQ(data.loopLevels[1], 0.5f);
    EXPECT_EQ(data.loopLevels[2], 0.0f);
    Truck_StepLoopLevels(&data, 0.2f);  // the rate never passes 1
    EXPECT_FLOAT_EQ(data.loopLevels[1], 1.0f);
}

TEST(KartHandling, HeadNames) {
    struct Case {
        const char* name;
        const char* head;
    } cases[] = {
        {"KART", "Kart_Head_00"},
        {"Blaze", "Blaze_Head_00"},        // lower case stays
        {"GO_KART2", "Go_kart2_Head_00"},  // '_' and digits stay
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        TruckData data = {};
        Truck_FormatHeadNames(&data, c.name);
        EXPECT_STREQ(data.headNames[0], c.head);
    }
    TruckData data = {};
    Truck_FormatHeadNames(&data, "KART");
    EXPECT_STREQ(data.headNames[1], "Kart_Head_MED_00");
    EXPECT_STREQ(data.headNames[2], "Kart_Head_LOW_00");
    std::string longName(300, 'A');
    Truck_FormatHeadNames(&data, longName.c_str());
    EXPECT_LT(std::string(data.headNames[2]).size(), static_cast<size_t>(TRUCK_HEAD_NAME_CAPACITY));
}

// A kart driven round a 4-waypoint loop for 3 laps, one waypoint a second.
TEST(KartHandling, LapsCountAndFinish) {
    TruckData data = {};
    data.waypointCounter = 1;
    const u32 perLap = 4, laps = 3, total = perLap * laps;
    u32 newLaps = 0, finishedAt = 0;
    for (u32 frame = 0; frame < 200 && !finishedAt; ++frame) {
        if (frame % 10 == 9) ++data.waypointCounter;
        const u32 events = Truck_StepLap(&data, perLap, laps, total, 0, 0.1f);
        newLaps += (events & LAP_NEW) != 0;
        if (events & LAP_FINISHED) finishedAt = frame;
    }
    EXPECT_EQ(data.controlKind, TRUCK_FINISHED);
    EXPECT_EQ(data.currentLap, 3u);
    EXPECT_EQ(newLaps, 3u);
    // The counter starts at 1, so the first lap is a waypoint short.
    EXPECT_NEAR(data.bestLapTime, 3.0f, 1e-3f);
    EXPECT_NEAR(data.previousLapTime, 4.0f, 1e-3f);
    EXPECT_NEAR(data.raceTime, 11.0f, 1e-3f);
    // Finished: the clocks stop.
    const f32 raceTime = data.raceTime;
    Truck_StepLap(&data, perLap, laps, total, 0, 0.1f);
    EXPECT_EQ(data.raceTime, raceTime);
}

TEST(KartHandling, LapTimesBeyondTheTenthAndNoWaypoints) {
    TruckData data = {};
    data.waypointCounter = 2 * 15;
    Truck_StepLap(&data, 2, 20, 100, 0, 0.5f);
    EXPECT_EQ(data.currentLap, 15u);
    EXPECT_FLOAT_EQ(data.lapTimes[TRUCK_LAP_TIMES - 1], 0.0f);  // the lap just started
    Truck_StepLap(&data, 2, 20, 100, 0, 0.5f);
    EXPECT_FLOAT_EQ(data.lapTimes[TRUCK_LAP_TIMES - 1], 0.5f);
    EXPECT_EQ(Truck_StepLap(&data, 0, 3, 10, 0, 0.5f), static_cast<u32>(LAP_NONE));
}

// A time trial keeps the running lap as lap time 0 and the two laps done
// before it, newest first; a race keeps each lap's running time in the
// lap's own entry (the last kept a frame before the line). Three waypoints
// a lap, frames of 0.1 s: laps of 2, 3 and 4 s, then 1 s into the fourth.
TEST(KartHandling, TimeTrialShiftsItsThreeKeptLapTimes) {
    const struct {
        u32 gameType;
        f32 lapTimes[5];
    } cases[] = {
        {GAMETYPE_FREE_DRIVE, {1.0f, 4.0f, 3.0f, 0.0f, 0.0f}},
        {GAMETYPE_CUP, {1.9f, 2.9f, 3.9f, 1.0f, 0.0f}},
    };
    // The frames on which the counter moves on to 2, 3, ... 9.
    const u32 passes[] = {10, 20, 30, 40, 50, 60, 75, 90};
    for (const auto& c : cases) {
        TruckData data = {};
        data.waypointCounter = 1;
        for (u32 frame = 1; frame <= 100; ++frame) {
            for (u32 p : passes) data.waypointCounter += p == frame;
            Truck_StepLap(&data, 3, 5, 15, c.gameType, 0.1f);
        }
        for (u32 i = 0; i < 5; ++i) EXPECT_NEAR(data.lapTimes[i], c.lapTimes[i], 1e-3f) << c.gameType << " " << i;
    }
}

TEST(KartHandling, DirtMeter) {
    EXPECT_FLOAT_EQ(Truck_DirtMeter(1, 5.0f, 10.0f), 0.75f);
    EXPECT_FLOAT_EQ(Truck_DirtMeter(2, 5.0f, 0.0f), 1.0f);
}

}  // namespace

namespace {

// The wrong-way time grows while the kart moves against the line and drops
// to 0 when it turns round, stops or crawls.
TEST(KartHandling, WrongWayTime) {
    const Vector3d along = {0.0f, 0.0f, 1.0f};
    const struct {
        Vector3d velocity;
        f32 before, after;
    } cases[] = {
        {{0.0f, 0.0f, -8.0f}, 1.0f, 1.1f},  // against the line
        {{6.0f, 0.0f, -1.0f}, 2.0f, 2.1f},  // across it, a little against
        {{0.0f, 0.0f, 8.0f}, 3.0f, 0.0f},   // turned round
        {{0.0f, 0.0f, -0.5f}, 3.0f, 0.0f},  // hardly moving
        {{6.0f, 0.0f, 0.0f}, 3.0f, 0.0f},   // square across
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Truck_StepWrongWay(c.before, &c.velocity, &along, 0.1f), c.after) << c.before;
}

}  // namespace
