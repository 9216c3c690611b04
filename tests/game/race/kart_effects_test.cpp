#include "game/race/kart/truckeffects.h"

#include <gtest/gtest.h>

namespace {

// The rear wheels' dust and smoke (seconds between particles) for what the
// kart does: a wheel in the air throws nothing; pulling away from a crawl or
// reversing slowly smokes the tyres; the handbrake throws dust and smoke;
// braking forward throws dust only; a fast full-lock turn dust and smoke;
// cruising nothing.
TEST(KartEffects, DustAndSmokeFollowWhatTheKartDoes) {
    struct Case {
        const char* what;
        TruckDustInput in;
        f32 dust, smoke;
    } cases[] = {
        {"cruising", {{1, 1}, -1.0f, 0.0f, 50.0f, 80.0f, 0, 0}, 0.0f, 0.0f},
        {"pulling away", {{1, 1}, -1.0f, 0.0f, 10.0f, 80.0f, 0, 0}, 0.0f, 0.3f},
        {"backing off slowly", {{1, 1}, 1.0f, 0.0f, 10.0f, 80.0f, 1, 0}, 0.0f, 0.3f},
        {"handbrake", {{1, 1}, 0.0f, 0.0f, 30.0f, 80.0f, 0, 1}, 0.03f, 0.1f},
        {"handbrake pulling away", {{1, 1}, -1.0f, 0.0f, 10.0f, 80.0f, 0, 1}, 0.03f, 0.1f},
        {"braking", {{1, 1}, 1.0f, 0.0f, 30.0f, 80.0f, 0, 0}, 0.03f, 0.0f},
        {"braking at a crawl", {{1, 1}, 1.0f, 0.0f, 10.0f, 80.0f, 0, 0}, 0.03f, 0.0f},
        {"fast full lock", {{1, 1}, -1.0f, 0.95f, 45.0f, 80.0f, 0, 0}, 0.03f, 0.03f},
        {"slow full lock", {{1, 1}, -1.0f, -0.95f, 39.0f, 80.0f, 0, 0}, 0.0f, 0.3f},
        {"fast, not at full lock", {{1, 1}, -1.0f, 0.8f, 45.0f, 80.0f, 0, 0}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        f32 dust[2], smoke[2];
        Truck_DustRates(&c.in, dust, smoke);
        for (u32 w = 0; w < 2; ++w) {
            EXPECT_FLOAT_EQ(dust[w], c.dust) << c.what;
            EXPECT_FLOAT_EQ(smoke[w], c.smoke) << c.what;
        }
    }
    // A wheel off the ground throws nothing, whatever the other does.
    const TruckDustInput lifted = {{0, 1}, 0.0f, 0.0f, 30.0f, 80.0f, 0, 1};
    f32 dust[2], smoke[2];
    Truck_DustRates(&lifted, dust, smoke);
    EXPECT_EQ(dust[0], 0.0f);
    EXPECT_EQ(smoke[0], 0.0f);
    EXPECT_FLOAT_EQ(dust[1], 0.03f);
}

// The engine's smoke is a mid grey at half health and pales as the health
// runs out; a wreck (whose health stands at 1000) smokes black.
TEST(KartEffects, DamageSmokeGreyFollowsHealth) {
    EXPECT_FLOAT_EQ(Truck_DamageSmokeGrey(49.0f), 0.51f);
    EXPECT_FLOAT_EQ(Truck_DamageSmokeGrey(10.0f), 0.9f);
    EXPECT_FLOAT_EQ(Truck_DamageSmokeGrey(-20.0f), 1.0f);
    EXPECT_FLOAT_EQ(Truck_DamageSmokeGrey(1000.0f), 0.0f);
}

}  // namespace
