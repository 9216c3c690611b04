#include "game/race/kart/truckshadow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/race/kart/truckdata.h"

namespace {

// The shadow of a kart over flat ground at y = 0, heading along +z, with a
// light from the side: on its wheels (origin 0.5 up) the shadow lies right
// under it at full strength and its own size; the higher it flies the
// larger, fainter and further along the light the shadow; from 3.5 up it is
// gone. A kart with no size of its own casts a 3 x 4 shadow.
TEST(KartShadow, GrowsFadesAndSlidesWithHeight) {
    TruckData data = {};
    data.shadowWorldWidth = 2.0f;
    data.shadowWorldHeight = 3.0f;
    data.shadowLightDir[0] = 0.5f;
    data.shadowLightDir[1] = -0.25f;
    const Vector3d at = {0.0f, 0.0f, 1.0f}, ground = {4.0f, 0.0f, 6.0f}, up = {0.0f, 1.0f, 0.0f};
    struct Case {
        f32 y;
        f32 width, length, alpha, x, z;
    } cases[] = {
        {0.3f, 2.0f, 3.0f, 1.0f, 4.0f, 6.0f},   // settled lower than the rest height
        {0.5f, 2.0f, 3.0f, 1.0f, 4.0f, 6.0f},   // on its wheels
        {2.0f, 2.75f, 3.75f, 0.5f, 4.75f, 5.625f},  // 1.5 in the air
        {3.5f, 3.5f, 4.5f, 0.0f, 5.5f, 5.25f},  // gone
    };
    for (const Case& c : cases) {
        const Vector3d position = {4.0f, c.y, 6.0f};
        const TruckShadow s = Truck_PlaceShadow(&data, &position, &at, &ground, &up);
        EXPECT_FLOAT_EQ(s.size[0], c.width) << c.y;
        EXPECT_FLOAT_EQ(s.size[1], c.length) << c.y;
        EXPECT_FLOAT_EQ(s.alpha, c.alpha) << c.y;
        EXPECT_FLOAT_EQ(s.centre.x, c.x) << c.y;
        EXPECT_FLOAT_EQ(s.centre.y, 0.05f) << c.y;
        EXPECT_FLOAT_EQ(s.centre.z, c.z) << c.y;
    }
    data.shadowWorldWidth = data.shadowWorldHeight = 0.0f;
    const Vector3d resting = {4.0f, 0.5f, 6.0f};
    const TruckShadow s = Truck_PlaceShadow(&data, &resting, &at, &ground, &up);
    EXPECT_FLOAT_EQ(s.size[0], 3.0f);
    EXPECT_FLOAT_EQ(s.size[1], 4.0f);
}

// On a slope rising ahead the shadow lies on the slope: its length runs up
// the slope even when the kart's nose points level or into the air, and its
// width stays level across it.
TEST(KartShadow, LiesOnSlopingGround) {
    TruckData data = {};
    const f32 k = 0.70710678f;
    const Vector3d normal = {0.0f, k, -k}, ground = {0.0f, 0.0f, 0.0f}, position = {0.0f, 0.5f, 0.0f};
    const Vector3d headings[] = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.6f, 0.8f}};
    for (const Vector3d& at : headings) {
        const TruckShadow s = Truck_PlaceShadow(&data, &position, &at, &ground, &normal);
        EXPECT_NEAR(s.along.x, 0.0f, 1e-5f);
        EXPECT_NEAR(s.along.y, k, 1e-5f);
        EXPECT_NEAR(s.along.z, k, 1e-5f);
        EXPECT_NEAR(std::abs(s.across.x), 1.0f, 1e-5f);
        EXPECT_NEAR(s.across.y, 0.0f, 1e-5f);
    }
}

}  // namespace
