// The kart's own wear and tear frame by frame: the ground under it, brakes
// that heat and are cooled with water, dirt, the nitro bar, the mission
// arrow and the waypoint a lost kart goes back to.
#include <gtest/gtest.h>

#include "game/race/kart/truckarrow.h"
#include "game/race/kart/truckbrakes.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckdirt.h"
#include "game/race/kart/truckground.h"
#include "game/race/kart/trucknitro.h"
#include "game/race/kart/truckorder.h"
#include "game/race/kart/truckrespawn.h"
#include "game/race/players.h"
#include "game/race/world/scenery.h"

namespace {

// Lost-ground time, off-road penalty and the slow-down by what the ray
// under the kart met.
TEST(KartGround, StepByWhatLiesUnder) {
    // An address that is stored and compared but never read by the test. It points at no real
    // object, so the step under test must not look through it.
    GameObject* patch = reinterpret_cast<GameObject*>(0x10);
    struct Case {
        const char* why;
        u32 hit;
        GameObject* ground;
        u32 kind;
        f32 speed;
        u32 penalty;
        // Time counts as lost when the ray meets nothing or the patch is out of bounds: 0.2 plus
        // the 0.1 frame gives 0.3. Any other hit puts it back to 0, even with no patch under it.
        f32 lost;  // after the frame, from 0.2
        u32 events;
        // Grows by the frame, 1.0 to 1.1, in the same cases that report GROUND_EVENT_PENALTY;
        // those need both a penalty flag and a slow or out-of-bounds patch.
        f32 penaltyTime;  // from 1.0
        u32 keptKind;
    } cases[] = {
        {"on the road", 1, patch, GROUND_NORMAL, 30, 1, 0.0f, 0, 1.0f, GROUND_NORMAL},
        {"on a wall's top, no patch", 1, nullptr, 0, 30, 1, 0.0f, 0, 1.0f, GROUND_NORMAL},
        {"nothing below", 0, nullptr, 0, 30, 1, 0.3f, 0, 1.0f, GROUND_NORMAL},
        {"in the air over the road", 1, patch, GROUND_NORMAL, 30, 1, 0.0f, 0, 1.0f, GROUND_NORMAL},
        {"out of bounds", 1, patch, GROUND_OUT_OF_BOUNDS, 30, 0, 0.3f, 0, 1.0f, GROUND_OUT_OF_BOUNDS},
        {"out of bounds, penalised", 1, patch, GROUND_OUT_OF_BOUNDS, 30, 1, 0.3f, GROUND_EVENT_PENALTY, 1.1f,
         GROUND_OUT_OF_BOUNDS},
        {"off road, penalised", 1, patch, GROUND_SLOW, 30, 1, 0.0f, GROUND_EVENT_PENALTY, 1.1f, GROUND_SLOW},
        {"off road, no penalty", 1, patch, GROUND_SLOW, 30, 0, 0.0f, 0, 1.0f, GROUND_SLOW},
        {"off road too fast", 1, patch, GROUND_SLOW, 50, 0, 0.0f, GROUND_EVENT_SLOW, 1.0f, GROUND_SLOW},
        {"out of bounds too fast", 1, patch, GROUND_OUT_OF_BOUNDS, 50, 0, 0.3f, 0, 1.0f, GROUND_OUT_OF_BOUNDS},
        {"too fast off any patch", 1, nullptr, 0, 50, 1, 0.0f, 0, 1.0f, GROUND_NORMAL},
    };
    for (const Case& c : cases) {
        TruckData data = {};
        data.lostGroundTime = 0.2f;
        data.offroadPenaltyTime = 1.0f;
        data.speed = c.speed;
        // A mark unlike the sample's point, so the last check can tell a kept point from an
        // overwritten one.
        data.groundPoint = {9.0f, 9.0f, 9.0f};
        const TruckGroundSample sample = {c.hit, {1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}, c.ground, c.kind};
        // The 40 is the speed limit the cases straddle with 30 and 50. Being over it raises
        // GROUND_EVENT_SLOW on a slow patch, but not out of bounds or where there is no patch.
        EXPECT_EQ(Truck_StepGround(&data, &sample, 40.0f, c.penalty, 0.1f), c.events) << c.why;
        EXPECT_NEAR(data.lostGroundTime, c.lost, 1e-6f) << c.why;
        EXPECT_NEAR(data.offroadPenaltyTime, c.penaltyTime, 1e-6f) << c.why;
        EXPECT_EQ(data.groundKind, c.keptKind) << c.why;
        // Unlike the ground point, the object is replaced on a miss too, so a null here means no
        // patch this frame.
        EXPECT_EQ(data.groundObject, c.ground) << c.why;
        EXPECT_EQ(data.groundHit, c.hit) << c.why;
        EXPECT_EQ(data.groundPoint.x, c.hit ? 1.0f : 9.0f) << c.why << ": the last ground point is kept";
    }
}

// The expected values fit an order of heating, capping at 1, then cooling by (temperature + 0.25)
// * 0.00125 for this 0.1 frame. Braking from 42 to 40 lifts 0.5 to 0.65, and cooling then takes
// 0.9 * 0.00125, leaving 0.648875. Capping after the cooling instead would change the hard stop's
// result.
TEST(KartBrakes, HeatAndCool) {
    struct Case {
        const char* why;
        u32 waterBrakes, braking;
        f32 speed, previousSpeed, topSpeed, temperature;
        f32 expected;
    } cases[] = {
        {"water brakes off", 0, 1, 40, 42, 80, 0.5f, 0.5f},
        {"braking at speed", 1, 1, 40, 42, 80, 0.5f, 0.65f - 0.9f * 0.00125f},
        {"rolling", 1, 0, 40, 42, 80, 0.5f, 0.5f - 0.75f * 0.00125f},
        {"braking but speeding up", 1, 1, 42, 40, 80, 0.5f, 0.5f - 0.75f * 0.00125f},
        {"a hard stop tops out at 1", 1, 1, 80, 100, 80, 0.99f, 1.0f - 1.25f * 0.00125f},
        {"a kart with no top speed", 1, 1, 40, 42, 0, 0.5f, 0.5f - 0.75f * 0.00125f},
        {"cold brakes stay at 0", 1, 0, 0, 0, 80, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        TruckData data = {};
        data.brakeFlag = c.braking;
        data.speed = c.speed;
        // Heat needs a drop in speed as well as the brake flag: with 40 before and 42 now, the
        // brakes just cool.
        data.previousSpeed = c.previousSpeed;
        data.brakeTemperature = c.temperature;
        Truck_UpdateBrakeHeat(&data, c.topSpeed, c.waterBrakes, 0.1f);
        EXPECT_NEAR(data.brakeTemperature, c.expected, 1e-5f) << c.why;
    }
    // The hit cooldown and the damage flash run down to 0 and stop.
    TruckData data = {};
    // Less than one frame is left, so a plain subtraction would give -0.05; the exact 0 below
    // shows the clamp. Water brakes are off in this call, so these timers run without them.
    data.hitCooldown = 0.05f;
    data.damageFlash = 1.0f;
    Truck_UpdateBrakeHeat(&data, 80.0f, 0, 0.1f);
    EXPECT_EQ(data.hitCooldown, 0.0f);
    EXPECT_NEAR(data.damageFlash, 0.9f, 1e-6f);
}

TEST(KartBrakes, HotBrakesAndWater) {
    struct Case {
        const char* why;
        // Water and temperature fall together when spraying: 0.5 water becomes 0.4 and 0.5 heat
        // becomes 0.3. With 0.05 water left the tank empties to 0 but the heat stays at 0.5, so a
        // short supply buys no cooling.
        f32 temperature, speed, water;
        u32 handbrake, fire;
        u32 handbrakeAfter, brakeAfter;
        f32 waterAfter, temperatureAfter;
    } cases[] = {
        {"hot brakes at speed: the handbrake brakes", 0.8f, 30, 1, 1, 0, 0, 1, 1, 0.8f},
        {"hot brakes slowly", 0.8f, 10, 1, 1, 0, 1, 0, 1, 0.8f},
        {"warm brakes at speed", 0.6f, 30, 1, 1, 0, 1, 0, 1, 0.6f},
        {"spraying cools", 0.5f, 30, 0.5f, 0, 1, 0, 0, 0.4f, 0.3f},
        {"spraying the last drop", 0.5f, 30, 0.05f, 0, 1, 0, 0, 0.0f, 0.5f},
        {"spraying cold brakes", 0.1f, 30, 0.5f, 0, 1, 0, 0, 0.4f, 0.0f},
    };
    for (const Case& c : cases) {
        TruckData data = {};
        data.brakeTemperature = c.temperature;
        data.speed = c.speed;
        data.water = c.water;
        // Brake starts at 0, so a 1 afterwards can only come from the call, which moves the
        // handbrake press over to it when the brakes are hot and the kart is fast.
        RaceControls controls = {};
        controls.handbrake = c.handbrake;
        controls.fire = c.fire;
        Truck_WaterBrakeControls(&data, &controls, 1.0f);
        EXPECT_EQ(controls.handbrake, c.handbrakeAfter) << c.why;
        EXPECT_EQ(controls.brake, c.brakeAfter) << c.why;
        EXPECT_NEAR(data.water, c.waterAfter, 1e-6f) << c.why;
        EXPECT_NEAR(data.brakeTemperature, c.temperatureAfter, 1e-6f) << c.why;
    }
    // The pedal is the braking strength left. It falls from 0.5 at temperature 0.85 to 0 at 1.0,
    // and stays at 1 when the brake is up or the kart is not going forward.
    struct PedalCase {
        const char* why;
        f32 temperature;
        u32 brake, forward;
        f32 pedal;
        u32 brakeFlag;
    } pedals[] = {
        {"hot brakes fade", 0.85f, 1, 1, 0.5f, 1},
        {"at 1.0 they are gone", 1.0f, 1, 1, 0.0f, 1},
        {"warm brakes hold", 0.6f, 1, 1, 1.0f, 1},
        {"hot, but not braking", 0.85f, 0, 1, 1.0f, 1},
        {"rolling back: no brake lights", 0.85f, 1, 0, 1.0f, 0},
    };
    for (const PedalCase& c : pedals) {
        TruckData data = {};
        data.brakeTemperature = c.temperature;
        // Set beforehand so that the call's clearing of it shows; of these cases, only braking
        // while not moving forward clears it.
        data.brakeFlag = 1;
        EXPECT_NEAR(Truck_WaterBrakePedal(&data, c.brake, c.forward, 1.0f), c.pedal, 1e-5f) << c.why;
        EXPECT_EQ(data.brakeFlag, c.brakeFlag) << c.why;
    }
}

// The timer gains the 1.0 step and reaching the threshold is enough: 9 + 1 meets 10. The timer
// then restarts from 0 and drops any excess, as 9.5 + 1 does with its 0.5.
TEST(KartDirt, StagesUpToTwo) {
    struct Case {
        const char* why;
        u32 stage;
        f32 timer, threshold;
        u32 risen, stageAfter;
        f32 timerAfter;
    } cases[] = {
        {"gathering", 0, 3, 10, 0, 0, 4},
        {"a stage", 0, 9, 10, 1, 1, 0},
        {"the second", 1, 9.5f, 10, 1, 2, 0},
        {"no more past two", 2, 0, 10, 0, 2, 0},
        {"no threshold: no dirt", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TruckData data = {};
        data.dirtStage = c.stage;
        data.dirtTimer = c.timer;
        EXPECT_EQ(Truck_StepDirt(&data, c.threshold, 1.0f), c.risen) << c.why;
        EXPECT_EQ(data.dirtStage, c.stageAfter) << c.why;
        EXPECT_FLOAT_EQ(data.dirtTimer, c.timerAfter) << c.why;
    }
}

// One record is carried through the whole test, so the order of the calls matters. Filling adds
// rate times time: 0.9 + 0.5 * 0.1 = 0.95, then 0.5 * 0.3 more would make 1.1 and is capped at 1,
// which sets nitroReady.
TEST(KartNitro, FillsThenBurns) {
    PlayerRecord record = {};
    record.nitroLevel = 0.9f;
    Truck_FillNitro(&record, 0.5f, 0.1f);
    EXPECT_NEAR(record.nitroLevel, 0.95f, 1e-6f);
    EXPECT_EQ(record.nitroReady, 0u);
    Truck_FillNitro(&record, 0.5f, 0.3f);
    EXPECT_EQ(record.nitroLevel, 1.0f);
    EXPECT_EQ(record.nitroReady, 1u) << "full";

    TruckData data = {};
    // Burning reaches the bar through this pointer, so it drains the same record that
    // Truck_FillNitro fills.
    data.playerRecord = &record;
    RaceControls controls = {};
    EXPECT_EQ(Truck_BurnNitro(&data, &controls, 0.1f), 0u) << "not without the boost button";
    controls.boost = 1;
    EXPECT_EQ(Truck_BurnNitro(&data, &controls, 0.1f), 1u);
    // A 0.1 frame costs 0.02, so a full bar lasts five seconds. The refused call before it took
    // nothing, or the level would be lower.
    EXPECT_NEAR(record.nitroLevel, 0.98f, 1e-6f);
    EXPECT_EQ(controls.accelerate, 1u) << "the accelerator goes down";
    EXPECT_FLOAT_EQ(data.turboTime, 0.1f) << "with the turbo's push";
    Truck_FillNitro(&record, 0.5f, 0.1f);
    EXPECT_NEAR(record.nitroLevel, 0.98f, 1e-6f) << "a ready bar does not fill while it burns";
    // Less than one frame's cost: the burn still counts for this frame, the level stops at 0
    // instead of -0.01, and nitroReady is cleared, so the bar must fill again before it can burn.
    record.nitroLevel = 0.01f;
    EXPECT_EQ(Truck_BurnNitro(&data, &controls, 0.1f), 1u);
    EXPECT_EQ(record.nitroLevel, 0.0f);
    EXPECT_EQ(record.nitroReady, 0u) << "burnt out";
    // The earlier burns left accelerate pressed; without this reset the last check would see their
    // value.
    controls = {};
    controls.boost = 1;
    EXPECT_EQ(Truck_BurnNitro(&data, &controls, 0.1f), 0u) << "an empty bar";
    EXPECT_EQ(controls.accelerate, 0u);
}

// Angles are in radians, 0 along +z and positive toward +x, less the view's heading. A frame turns
// at most pi * dt and stops at the target. In the last case the target is -3.0: from 3.0 the short
// way is 0.283 up through pi, the step is 0.157, and 3.157 wraps to about -3.126.
TEST(KartArrow, TurnsTheShorterWayAtHalfATurnASecond) {
    const Vector3d kart = {5.0f, 0.0f, 5.0f};
    struct Case {
        const char* why;
        f32 angle, viewHeading;
        Vector3d objective;
        f32 dt, expected;
    } cases[] = {
        {"a step toward the right", 0.0f, 0.0f, {15.0f, 0.0f, 5.0f}, 0.1f, 0.1f * 3.14159265f},
        {"all the way in a second", 0.0f, 0.0f, {15.0f, 0.0f, 5.0f}, 1.0f, 1.57079633f},
        {"seen from a view turned right", 0.2f, 1.57079633f, {15.0f, 0.0f, 5.0f}, 1.0f, 0.0f},
        {"straight ahead stays", 0.0f, 0.0f, {5.0f, 0.0f, 25.0f}, 0.1f, 0.0f},
        {"across the half turn", 3.0f, 0.0f, {5.0f - 0.14112f, 0.0f, 5.0f - 0.98999f}, 0.05f,
         3.0f + 0.05f * 3.14159265f - 6.28318531f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Truck_StepArrow(c.angle, c.viewHeading, &kart, &c.objective, c.dt), c.expected, 1e-3f) << c.why;
}

// A person goes back to the waypoint before the target, wrapping from 0 to 9 of 10, while the
// others get the target itself. A target past the count wraps round (12 of 10 gives 2), and a
// count of 0 gives 0.
TEST(KartRespawn, WaypointToGoBackTo) {
    struct Case {
        u32 target, count, personRacing, expected;
    } cases[] = {{5, 10, 1, 4}, {0, 10, 1, 9}, {5, 10, 0, 5}, {12, 10, 0, 2}, {3, 0, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Truck_RespawnWaypoint(c.target, c.count, c.personRacing), c.expected)
            << c.target << " of " << c.count << (c.personRacing ? " for a person" : "");
}

}  // namespace
