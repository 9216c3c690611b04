#include "game/race/kart/trucklights.h"

#include <gtest/gtest.h>

#include "engine/physics/vehicle.h"
#include "game/race/kart/truckdata.h"

namespace {

// A kart with two head lights and two tail lights: the head lights always
// glow warm white; the tail lights glow red while it brakes and white while
// it backs up (reversing wins over braking), and are dark otherwise.
TEST(KartLights, HeadLightsAlwaysTailLightsWhenBrakingOrReversing) {
    RaycastVehicle vehicle = {};
    const f32 head[2][3] = {{0.3f, 0.3f, 1.1f}, {-0.3f, 0.3f, 1.1f}};
    const f32 tail[2][3] = {{0.4f, 0.3f, -1.0f}, {-0.4f, 0.3f, -1.0f}};
    for (u32 i = 0; i < 2; ++i)
        for (u32 c = 0; c < 3; ++c) {
            vehicle.headLights[i][c] = head[i][c];
            vehicle.tailLights[i][c] = tail[i][c];
        }
    vehicle.numHeadLights = vehicle.numTailLights = 2;
    struct Case {
        u32 brake, reverse;
        u32 count;
        u8 tail[4];
    } cases[] = {
        {0, 0, 2, {}},
        {1, 0, 4, {255, 32, 32, 255}},
        {0, 1, 4, {255, 255, 255, 255}},
        {1, 1, 4, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        TruckData data = {};
        data.vehicle = &vehicle;
        data.brakeFlag = c.brake;
        data.reverseFlag = c.reverse;
        TruckGlow glows[TRUCK_MAX_GLOWS];
        ASSERT_EQ(Truck_LightGlows(&data, glows), c.count) << c.brake << c.reverse;
        for (u32 i = 0; i < c.count; ++i) {
            const TruckGlow& g = glows[i];
            const bool isTail = i >= 2;
            EXPECT_EQ(g.tail, isTail ? 1u : 0u);
            const f32* at = isTail ? tail[i - 2] : head[i];
            EXPECT_EQ(g.local.x, at[0]);
            EXPECT_EQ(g.local.z, at[2]);
            const u8 warm[4] = {255, 255, 230, 255};
            for (u32 k = 0; k < 4; ++k) EXPECT_EQ(g.rgba[k], isTail ? c.tail[k] : warm[k]);
        }
    }
}

// A kart without lights, or without a vehicle, shows none.
TEST(KartLights, NoLampsNoGlows) {
    RaycastVehicle vehicle = {};
    TruckData data = {};
    TruckGlow glows[TRUCK_MAX_GLOWS];
    EXPECT_EQ(Truck_LightGlows(&data, glows), 0u);
    data.vehicle = &vehicle;
    data.brakeFlag = 1;
    EXPECT_EQ(Truck_LightGlows(&data, glows), 0u);
}

}  // namespace
