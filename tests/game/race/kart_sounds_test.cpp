#include "game/race/kart/trucksounds.h"

#include <gtest/gtest.h>

#include "game/race/kart/truckdata.h"

namespace {

// Which of a person's loops run: the brakes squeal only when braking (or on
// the handbrake) faster than 5 mph, going forward, with a wheel down; the
// turbo, shield and invincibility loops while each lasts.
TEST(KartSounds, LoopsRunWhileTheirCauseLasts) {
    struct Case {
        const char* what;
        f32 speed, turbo, invincible;
        u32 shield, braking, reversing, wheels;
        u32 loops;
    } cases[] = {
        {"cruising", 30.0f, 0.0f, 0.0f, 0, 0, 0, 4, 0},
        {"braking", 30.0f, 0.0f, 0.0f, 0, 1, 0, 4, LOOP_BRAKE},
        {"braking at 5 mph", 5.0f, 0.0f, 0.0f, 0, 1, 0, 4, 0},
        {"braking in the air", 30.0f, 0.0f, 0.0f, 0, 1, 0, 0, 0},
        {"braking into reverse", 30.0f, 0.0f, 0.0f, 0, 1, 1, 4, 0},
        {"braking on one wheel", 30.0f, 0.0f, 0.0f, 0, 1, 0, 1, LOOP_BRAKE},
        {"turbo", 30.0f, 1.0f, 0.0f, 0, 0, 0, 4, LOOP_TURBO},
        {"shield", 30.0f, 0.0f, 0.0f, 1, 0, 0, 4, LOOP_SHIELD},
        {"invincible and braking", 30.0f, 0.0f, 2.0f, 0, 1, 0, 4, LOOP_INVINCIBLE | LOOP_BRAKE},
        {"everything", 30.0f, 1.0f, 2.0f, 1, 1, 0, 4, LOOP_BRAKE | LOOP_TURBO | LOOP_SHIELD | LOOP_INVINCIBLE},
    };
    for (const Case& c : cases) {
        TruckData data = {};
        data.speed = c.speed;
        data.turboTime = c.turbo;
        data.invincibleTime = c.invincible;
        data.shieldUp = c.shield;
        EXPECT_EQ(Truck_LoopsWanted(&data, c.braking, c.reversing, c.wheels), c.loops) << c.what;
    }
}

// The skid follows the wheels' contact: under 50 it fades out at five times
// the frame time; above it rises toward total / 1500 (at most full) at ten
// times the frame time, and a long frame takes it there at once.
TEST(KartSounds, SkidFollowsTheWheelsContact) {
    struct Case {
        f32 volume, total, dt, expected;
    } cases[] = {
        {1.0f, 0.0f, 0.04f, 0.8f},      // fading: 1 - 0.2
        {1.0f, 49.0f, 0.1f, 0.5f},      // fading: 1 - 0.5
        {0.0f, 750.0f, 0.04f, 0.2f},    // rising to 0.5: 0.4 of the way
        {0.0f, 3000.0f, 0.04f, 0.4f},   // rising to full
        {0.2f, 1500.0f, 0.2f, 1.0f},    // a long frame gets there
        {0.5f, 0.0f, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Truck_SkidVolume(c.volume, c.total, c.dt), c.expected, 1e-6f) << c.volume << " " << c.total;
}

// Each kart's horn sits a quarter of its engine's pitch offset from the
// natural pitch, give or take up to 99.
TEST(KartSounds, HornPitchFollowsTheEngineOffset) {
    EXPECT_EQ(Truck_HornFrequency(0.0f, 0.0f), 24000u);
    EXPECT_EQ(Truck_HornFrequency(4000.0f, 0.0f), 25000u);
    EXPECT_EQ(Truck_HornFrequency(-6000.0f, 0.5f), 22550u);
    EXPECT_EQ(Truck_HornFrequency(-6000.0f, -0.999f), 22401u);
    EXPECT_EQ(Truck_HornFrequency(2.0f, 0.0f), 24000u);  // trunc(0.5) is 0
}

}  // namespace
