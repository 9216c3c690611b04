#include "game/race/driver/aidriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/crand.h"
#include "engine/objects/framenode.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/vehicle_fixture.h"

namespace {

AiKartView Kart(Vector3d p, Vector3d at, f32 speed = 30.0f) { return {p, at, speed, 100.0f, 0, 0.0f, 16}; }

// A driver whose rubber band pulls both ways: a catch-up of 0.2 of the top
// speed for a second a waypoint behind, a slow-down of 0.1 for half a second
// a waypoint ahead.
AiController RubberBandDriver() {
    AiController ai = {};
    ai.rubberBandMode = AI_SLOW_DOWN_WHEN_AHEAD | AI_CATCH_UP_WHEN_BEHIND;
    ai.catchUpTimeBase = 1.0f;
    ai.catchUpSpeed = 0.2f;
    ai.slowDownTimeBase = 0.5f;
    ai.slowDownSpeed = -0.1f;
    return ai;
}

// A straight along +z from v at the origin to the target w 500 units up
// it, driven at half the top speed (50 of 100).
void Straight(AiWaypoint* v, AiWaypoint* w) {
    *v = {};
    *w = {};
    w->position = {0, 0, 500};
    w->direction = v->direction = {0, 0, 1};
    w->fullSpeedFactor = 0.5f;
}

TEST(AiDriver, SteersTowardItsTarget) {
    const Vector3d p = {0, 0, 0}, at = {0, 0, 1};
    struct Case {
        Vector3d target;
        f32 steer;
    } cases[] = {
        {{0, 0, 50}, 0.0f},     // straight ahead
        {{2, 0, 100}, 0.0f},    // |k| of 0.02: no steering
        {{-10, 0, 10}, 1.0f},   // to the left (x points right): full left lock
        {{10, 0, 10}, -1.0f},
        {{-1, 0, 10}, 0.149f},  // k = 0.0995 x 1.5
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Ai_SteerToward(&p, &at, &c.target, 0), c.steer, 1e-3f) << c.target.x << "," << c.target.z;
    const Vector3d left = {-1, 0, 10};
    EXPECT_NEAR(Ai_SteerToward(&p, &at, &left, 1), 0.2487f, 1e-3f) << "braking zone steers harder";
    EXPECT_EQ(Ai_SteerToward(&p, &at, &p, 0), 0.0f) << "on the target";
}

TEST(AiDriver, AvoidsOnlyRivalsCloseAhead) {
    const Vector3d target = {0, 0, 100};
    struct Case {
        Vector3d rival;
        u32 avoids;
        f32 brake;
    } cases[] = {
        {{0, 0, 15}, 0, -1.0f},    // at exactly 15: none
        {{0, 0, 4}, 1, 0.5f},      // straight ahead and close: brake 1 - 4 / 8
        {{10, 0, 2}, 1, 10.0f},    // beside, within 100 degrees: swerve
        {{10, 0, -2}, 0, -1.0f},   // 101 degrees
        {{0, 0, -10}, 0, -1.0f},   // behind
        {{2, 0, -3}, 1, 10.0f},    // behind but within 4 and 170 degrees
        {{0.1f, 0, -3}, 0, -1.0f}, // straight behind
    };
    for (const Case& c : cases) {
        const AiKartView kart = Kart({0, 0, 0}, {0, 0, 1});
        const AiRival rival = {1, c.rival, 30.0f};
        f32 bias = 0.0f, brake = 0.0f;
        EXPECT_EQ(Ai_Avoidance(&kart, &rival, &target, &bias, &brake), c.avoids) << c.rival.x << "," << c.rival.z;
        EXPECT_FLOAT_EQ(brake, c.brake) << c.rival.x << "," << c.rival.z;
        EXPECT_LE(std::fabs(bias), 1.0f);
    }
}

// A rival close ahead on one side sends the kart round it on the other: the
// point steered at moves across the road, and the kart steers that way
// (positive steering to the left; x points to the right).
TEST(AiDriver, SwervesAwayFromTheSideOfTheRival) {
    AiWaypoint v = {}, w = {};
    v.position = {0, 0, -20};
    w.position = {0, 0, 100};
    v.halfWidth = w.halfWidth = 6.0f;
    v.cornerSpeedFactor = w.cornerSpeedFactor = w.fullSpeedFactor = 1.0f;
    const AiKartView kart = Kart({0, 0, 0}, {0, 0, 1});
    struct Case {
        f32 rivalX;
        f32 side;  // of the point steered at
    } cases[] = {{1.0f, -1.0f}, {-1.0f, 1.0f}};
    for (const Case& c : cases) {
        const AiRival rival = {1, {c.rivalX, 0, 6}, 30.0f};
        AiController ai = {};
        Ai_Drive(&ai, &kart, &v, &w, &rival, 0.02f);
        EXPECT_GT(ai.targetPoint.x * c.side, 1.0f) << "rival at x " << c.rivalX;
        EXPECT_GT(ai.steer * -c.side, 0.0f) << "rival at x " << c.rivalX;
    }
}

// Too fast for the target, the driver brakes harder by 0.2 a second up to
// a limit set by the way left to the waypoint: k = 1 - distance / 150, its
// square, with 0.05 for k below 0 (0.0025 from far away) and 1 above 1.
TEST(AiDriver, TheBrakeRampStopsAtItsLimit) {
    struct Case {
        f32 toGo;
        f32 limit;
    } cases[] = {{300.0f, 0.0025f}, {75.0f, 0.25f}, {30.0f, 0.64f}};
    for (const Case& c : cases) {
        AiWaypoint v = {}, w = {};
        w.position = {0, 0, c.toGo};
        w.direction = v.direction = {0, 0, 1};
        w.fullSpeedFactor = 0.2f;  // 20 at a top speed of 100
        const AiKartView kart = Kart({0, 0, 0}, {0, 0, 1}, 60.0f);
        const AiRival none = {};
        AiController ai = {};
        ai.lineParam = -c.toGo;
        Ai_Drive(&ai, &kart, &v, &w, &none, 0.5f);
        EXPECT_NEAR(ai.pedal, std::min(0.1f, c.limit), 1e-5f) << c.toGo << ": 0.2 a second";
        for (u32 i = 0; i < 20; ++i) Ai_Drive(&ai, &kart, &v, &w, &none, 0.5f);
        EXPECT_NEAR(ai.pedal, c.limit, 1e-5f) << c.toGo;
        EXPECT_EQ(ai.braking, 1u);
    }
}

TEST(AiDriver, AvoidancePointOnCoincidentWaypoints) {
    AiWaypoint w = {};
    w.position = {5, 0, 5};
    w.halfWidth = 4.0f;
    const Vector3d p = w.position;
    const Vector3d t = Ai_AvoidancePoint(&p, &w, &w, 0.5f);
    EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z));
}

TEST(AiDriver, RubberBandCappedAtTenWaypoints) {
    Crt_Srand(7);
    AiController ai = RubberBandDriver();
    Ai_StartRubberBand(&ai, -40.0f, 16, 100.0f);
    EXPECT_NEAR(ai.rubberBandSpeed, 20.0f, 1e-4f);
    EXPECT_NEAR(ai.rubberBandTimer, 10.0f, 1e-4f) << "diff capped at 10";
    Ai_StartRubberBand(&ai, 3.0f, 16, 100.0f);
    EXPECT_NEAR(ai.rubberBandSpeed, -10.0f, 1e-4f);
    EXPECT_NEAR(ai.rubberBandTimer, 1.5f, 1e-4f);
    ai.rubberBandTimer = 0.0f;
    Ai_StartRubberBand(&ai, 40.0f, 100, 100.0f);
    EXPECT_NEAR(ai.rubberBandTimer, 5.0f, 1e-4f) << "far ahead: diff capped at 10 as well";
    ai.rubberBandTimer = 0.0f;
    Ai_StartRubberBand(&ai, 15.0f, 16, 100.0f);  // one behind across the line
    EXPECT_EQ(ai.rubberBandTimer, 0.0f);
    ai.rubberBandMode = 0;
    Ai_StartRubberBand(&ai, -5.0f, 16, 100.0f);
    EXPECT_EQ(ai.rubberBandTimer, 0.0f);
}

// Which change a driver starts, by its mode and its lead over the first
// player, on a lap of 100 waypoints: only a mode with bit 0 eases off when
// ahead, however far (Hard's, which only catches up, never does), only one
// with bit 1 catches up when behind, and a kart one behind across the line
// (a diff of a lap less one waypoint) is not ahead.
TEST(AiDriver, TheModeSaysWhichChangeStarts) {
    constexpr u32 both = AI_SLOW_DOWN_WHEN_AHEAD | AI_CATCH_UP_WHEN_BEHIND;
    struct Case {
        u32 mode;
        f32 diff;
        f32 speed;  // the change started (catch-up 20, slow-down -10)
        f32 timer;  // 1 s a waypoint behind, 0.5 s a waypoint ahead
    } cases[] = {
        {AI_CATCH_UP_WHEN_BEHIND, 4.0f, 0.0f, 0.0f},
        {AI_CATCH_UP_WHEN_BEHIND, 60.0f, 0.0f, 0.0f},  // far ahead: still none
        {AI_CATCH_UP_WHEN_BEHIND, -3.0f, 20.0f, 3.0f},
        {both, 4.0f, -10.0f, 2.0f},
        {both, -3.0f, 20.0f, 3.0f},
        {both, 99.0f, 0.0f, 0.0f},  // one behind across the line
        {AI_SLOW_DOWN_WHEN_AHEAD, 4.0f, -10.0f, 2.0f},
        {AI_SLOW_DOWN_WHEN_AHEAD, -3.0f, 0.0f, 0.0f},
        {0, 14.0f, 0.0f, 0.0f},
        {0, -3.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        AiController ai = RubberBandDriver();
        ai.rubberBandMode = c.mode;
        Ai_StartRubberBand(&ai, c.diff, 100, 100.0f);
        EXPECT_NEAR(ai.rubberBandSpeed, c.speed, 1e-4f) << "mode " << c.mode << ", diff " << c.diff;
        EXPECT_NEAR(ai.rubberBandTimer, c.timer, 1e-4f) << "mode " << c.mode << ", diff " << c.diff;
    }
}

// The weapon drawn against a rival, over 20000 draws of the runtime's
// generator: close ahead the gun one time in 8 and the missiles of slot 1
// one time in 500 when the kart has some; close behind the mines of slot 2
// one time in 500 when it has some; beside it, or without that weapon,
// none. Ahead and behind are cones about the kart's axis whose bound is a
// dot of 0.75 (about 41 degrees).
TEST(AiDriver, AttackSlotByWhereTheRivalIs) {
    struct Case {
        const char* why;
        f32 dot;
        u32 slot1, slot2;
        u32 low[3], high[3];  // the bounds of the count of each slot drawn
    } cases[] = {
        {"ahead", 0.8f, 1, 1, {2200, 10, 0}, {2800, 80, 0}},
        {"ahead without missiles", 0.8f, 0, 1, {2200, 0, 0}, {2800, 0, 0}},
        {"behind", -0.8f, 1, 1, {0, 0, 10}, {0, 0, 80}},
        {"behind without mines", -0.8f, 1, 0, {0, 0, 0}, {0, 0, 0}},
        {"beside", 0.5f, 1, 1, {0, 0, 0}, {0, 0, 0}},
        {"just inside the cone ahead", 0.76f, 1, 1, {2200, 10, 0}, {2800, 80, 0}},
        {"just outside the cone ahead", 0.7f, 1, 1, {0, 0, 0}, {0, 0, 0}},
        {"just inside the cone behind", -0.76f, 1, 1, {0, 0, 10}, {0, 0, 80}},
        {"just outside the cone behind", -0.7f, 1, 1, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Crt_Srand(11);
        u32 drawn[3] = {};
        for (u32 n = 0; n < 20000; ++n) {
            const i32 slot = Ai_ChooseAttackSlot(c.dot, c.slot1, c.slot2);
            ASSERT_LT(slot, 3) << c.why;
            if (slot >= 0) ++drawn[slot];
        }
        for (u32 s = 0; s < 3; ++s) {
            EXPECT_GE(drawn[s], c.low[s]) << c.why << ": slot " << s;
            EXPECT_LE(drawn[s], c.high[s]) << c.why << ": slot " << s;
        }
    }
}

// On a straight at full speed a kart behind slot 0 starts its catch-up on
// one frame and drives for the higher speed from the next; slot 0's own kart
// (no rubber band) never changes its speed.
TEST(AiDriver, RubberBandStartsOnAFullSpeedFrame) {
    AiWaypoint w, v;
    Straight(&v, &w);
    const AiRival none = {};
    for (u32 band = 0; band < 2; ++band) {
        AiController ai = {};
        ai.rubberBandMode = AI_CATCH_UP_WHEN_BEHIND;
        ai.catchUpTimeBase = 1.0f;
        ai.catchUpSpeed = 0.2f;
        AiKartView kart = Kart({0, 0, 10}, {0, 0, 1}, 60.0f);  // above 50: brakes
        kart.rubberBand = band;
        kart.leaderDiff = -3.0f;
        Ai_Drive(&ai, &kart, &v, &w, &none, 0.02f);
        EXPECT_EQ(ai.braking, 1u) << "the frame that starts a change keeps its target";
        Ai_Drive(&ai, &kart, &v, &w, &none, 0.02f);
        EXPECT_EQ(ai.braking, band ? 0u : 1u) << "band " << band << ": 50 + 20 is above 60";
    }
}

// A running change keeps until its timer runs out, whichever side of the
// first player the kart is on by then: on a full-speed stretch (50 at a
// top speed of 100) a slow-down of 10 still brakes a kart at 45 that is now
// behind, a catch-up of 20 still drives one that is now ahead, and each
// timer counts down by the frame. The frame after the timer runs out
// starts the change of the kart's side, still driving for 50.
TEST(AiDriver, ARubberBandChangeRunsUntilItsTimerRunsOut) {
    AiWaypoint w, v;
    Straight(&v, &w);
    const AiRival none = {};
    struct Case {
        f32 running;  // the change's speed (catch-up 20, slow-down -10)
        f32 diff;
        u32 braking;
    } cases[] = {
        {-10.0f, -3.0f, 1},  // eased off, now behind
        {-10.0f, 3.0f, 1},
        {20.0f, 3.0f, 0},  // caught up, now ahead
        {20.0f, -3.0f, 0},
    };
    for (const Case& c : cases) {
        AiController ai = RubberBandDriver();
        ai.rubberBandTimer = 0.03f;
        ai.rubberBandSpeed = c.running;
        ai.lineParam = -500.0f;  // on the full-speed stretch
        AiKartView kart = Kart({0, 0, 0}, {0, 0, 1}, 45.0f);
        kart.rubberBand = 1;
        kart.leaderDiff = c.diff;
        for (u32 frame = 0; frame < 2; ++frame) {
            Ai_Drive(&ai, &kart, &v, &w, &none, 0.02f);
            EXPECT_EQ(ai.braking, c.braking) << "running " << c.running << ", diff " << c.diff << ", frame " << frame;
            EXPECT_NEAR(ai.rubberBandSpeed, c.running, 1e-4f) << "running " << c.running << ", diff " << c.diff;
        }
        EXPECT_NEAR(ai.rubberBandTimer, -0.01f, 1e-5f) << "running " << c.running << ", diff " << c.diff;
        Ai_Drive(&ai, &kart, &v, &w, &none, 0.02f);
        EXPECT_EQ(ai.braking, 0u) << "running " << c.running << ", diff " << c.diff << ": the next starts";
        EXPECT_NEAR(ai.rubberBandSpeed, c.diff > 0.0f ? -10.0f : 20.0f, 1e-4f) << "running " << c.running
                                                                              << ", diff " << c.diff;
    }
}

// The rubber band runs on the full-speed stretches alone: in a braking zone
// the driver aims at the corner speed (50 at a top speed of 100) whatever
// change runs, the change's timer stands, and none starts there.
TEST(AiDriver, InABrakingZoneTheRubberBandWaits) {
    AiWaypoint w = {}, v = {};
    w.position = {0, 0, 20};
    w.direction = v.direction = {0, 0, 1};
    w.cornerDistance = 50.0f;  // 20 to go: in the zone
    w.cornerSpeedFactor = 0.5f;
    w.fullSpeedFactor = 1.0f;
    const AiRival none = {};
    struct Case {
        const char* why;
        f32 running;  // the change's speed (catch-up 20, slow-down -10)
        f32 diff;
        f32 speed;
        u32 braking;
        f32 timerAfter;
    } cases[] = {
        {"a slow-down waits: below 50", -10.0f, 3.0f, 45.0f, 0, 1.0f},
        {"a catch-up waits: above 50", 20.0f, -3.0f, 55.0f, 1, 1.0f},
        {"none starts behind", 0.0f, -3.0f, 45.0f, 0, 0.0f},
        {"none starts ahead", 0.0f, 3.0f, 55.0f, 1, 0.0f},
    };
    for (const Case& c : cases) {
        AiController ai = RubberBandDriver();
        ai.lineParam = -20.0f;
        ai.rubberBandTimer = c.running != 0.0f ? 1.0f : 0.0f;
        ai.rubberBandSpeed = c.running;
        AiKartView kart = Kart({0, 0, 0}, {0, 0, 1}, c.speed);
        kart.rubberBand = 1;
        kart.leaderDiff = c.diff;
        Ai_Drive(&ai, &kart, &v, &w, &none, 0.02f);
        EXPECT_EQ(ai.braking, c.braking) << c.why;
        EXPECT_FLOAT_EQ(ai.rubberBandTimer, c.timerAfter) << c.why;
    }
}

// A ring of waypoints on the vehicle tests' floor: radius 60 round (0, -200).
std::vector<AiWaypoint> Ring(u32 count) {
    std::vector<AiWaypoint> ring(count);
    const f32 step = 2.0f * 3.14159265f / static_cast<f32>(count);
    for (u32 i = 0; i < count; ++i) {
        const f32 a = step * static_cast<f32>(i);
        AiWaypoint& w = ring[i];
        w.position = {60.0f * std::sin(a), 0.5f, -200.0f - 60.0f * std::cos(a)};
        // Counter-clockwise seen from above with x to the right: a left-hand loop.
        w.direction = {std::cos(a), 0.0f, std::sin(a)};
        w.lateral = {std::sin(a), 0.0f, -std::cos(a)};
        w.halfWidth = 6.0f;
        w.cornerDistance = 10.0f;
        w.cornerSpeedFactor = 0.2f;
        w.fullSpeedFactor = 0.25f;
    }
    return ring;
}

class AiLapTest : public VehicleTest {};

// A sample kart driven by its computer driver laps the ring three times
// without stopping or falling behind the line.
TEST_F(AiLapTest, ComputerKartLapsARing) {
    Configure("Comet.cfg", SampleText("100cc/Comet.cfg"));
    RaycastVehicle* vehicle = Load("Comet.cfg", 1);
    ASSERT_NE(vehicle, nullptr);
    const std::vector<AiWaypoint> ring = Ring(16);
    Place(vehicle, 0.0f, -260.0f);  // on waypoint 0, facing +x is the loop's way
    PhysicsBody* chassis = Vehicle_GetChassisBody(vehicle);
    const f32 up[3] = {0, 1, 0}, at[3] = {1, 0, 0};
    Physics_SetOrientation(chassis, up, at);
    AiController ai = {};
    u32 target = 1, passed = 0;
    f32 slowTime = 0.0f, worstSlow = 0.0f;
    const AiRival none = {};
    for (u32 frame = 0; frame < 100 * 50 && passed < 3 * 16; ++frame) {
        f32 p[3];
        Physics_GetPosition(chassis, p);
        Vector3d forward, kartUp;
        FrameNode_GetWorldAxes(Vehicle_GetRootFrame(vehicle), &forward, &kartUp);
        const AiKartView kart = {{p[0], p[1], p[2]}, forward, Vehicle_GetSpeedMph(vehicle), 150.0f, 0, 0.0f, 16};
        if (Ai_ShouldAdvance(&ai, &kart.position, &ring[target])) {
            target = (target + 1) % 16;
            ++passed;
            Ai_ShouldAdvance(&ai, &kart.position, &ring[target]);
        }
        Ai_Drive(&ai, &kart, &ring[(target + 15) % 16], &ring[target], &none, kFrame);
        Drive(vehicle, kFrame, ai.steer, ai.pedal, false);
        if (frame > 150 && kart.speed < 5.0f) {
            slowTime += kFrame;
            worstSlow = std::max(worstSlow, slowTime);
        } else {
            slowTime = 0.0f;
        }
        const f32 fromCentre = std::hypot(p[0], p[2] + 200.0f);
        ASSERT_LT(std::fabs(fromCentre - 60.0f), 25.0f) << "left the ring at frame " << frame;
    }
    EXPECT_EQ(passed, 3u * 16u) << "three laps within 100 s";
    EXPECT_LT(worstSlow, 2.0f) << "never stuck";
    Vehicle_Destroy(world, vehicle);
}

}  // namespace
