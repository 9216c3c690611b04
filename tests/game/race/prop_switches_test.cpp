// The corner props of the sample tracks and the physical switches of their
// descriptions: Canyon's crates cannot tip over (their spin about x and z is
// locked) and Meadow's cones have a weighted base (their centre of mass
// shifted down).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "race_world_fixture.h"

namespace {

constexpr f32 kPi = 3.14159265f;

class PropSwitchesTest : public RaceWorldTest {
protected:
    void Race(f32 seconds) {
        for (f32 t = 0.0f; t < seconds; t += 0.02f) Step(0.02f);
    }
    static Vector3d UpOf(GameObject* object) {
        Vector3d up;
        Object_GetTransform(object, nullptr, &up, nullptr);
        return up;
    }
};

// A crate struck high on its side, hard enough to throw it over, slides
// away and turns, but stays standing.
TEST_F(PropSwitchesTest, ACrateStruckHighSlidesWithoutTippingOver) {
    StartSampleTrack("Canyon", 1, false, {"Crate"});
    GameObject* crate = SceneObject("Crate");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->body, nullptr);
    EXPECT_EQ(crate->flags & (OBJECT_SPIN_LIMIT_X | OBJECT_SPIN_LIMIT_Y | OBJECT_SPIN_LIMIT_Z),
              OBJECT_SPIN_LIMIT_X | OBJECT_SPIN_LIMIT_Z);
    const Vector3d start = PositionOf(crate);
    Vector3d up, at;
    Object_GetTransform(crate, nullptr, &up, &at);
    Physics_SetActive(crate->body, true);
    // Across its face, at its top corner: a push that would roll it over.
    const f32 impulse[3] = {at.z * 240.0f, 0.0f, -at.x * 240.0f};
    const f32 point[3] = {start.x + at.x * 0.5f, start.y + 0.95f, start.z + at.z * 0.5f};
    Physics_ApplyImpulseAtPoint(crate->body, impulse, point);
    Race(1.5f);
    const Vector3d end = PositionOf(crate);
    EXPECT_GT(std::hypot(end.x - start.x, end.z - start.z), 0.5f) << "it slid";
    EXPECT_GT(UpOf(crate).y, 0.999f) << "it stands";
}

// A cone tipped onto the rim of its base and let go rocks back onto its
// base: its weighted base keeps its centre of mass low. (Without the weight
// the same cone, tipped as far, stays over.)
TEST_F(PropSwitchesTest, AConeTippedOnTheRimOfItsBaseRocksBackUpright) {
    StartSampleTrack("Meadow", 1, false, {"Cone"});
    GameObject* cone = SceneObject("Cone");
    ASSERT_NE(cone, nullptr);
    ASSERT_NE(cone->body, nullptr);
    const Vector3d ground = PositionOf(cone);
    for (const f32 degrees : {45.0f, 55.0f}) {
        const f32 tilt = degrees * kPi / 180.0f;
        const Vector3d up = {0.0f, std::cos(tilt), std::sin(tilt)};
        const Vector3d at = {0.0f, -std::sin(tilt), std::cos(tilt)};
        // The rim's lowest point just on the ground.
        const Vector3d position = {ground.x, ground.y + 0.25f * std::sin(tilt) + 0.01f, ground.z};
        Object_SetTransform(cone, &position, &up, &at);
        Physics_ZeroVelocities(cone->body, 0);
        Physics_SetActive(cone->body, true);
        Race(3.0f);
        EXPECT_GT(UpOf(cone).y, 0.98f) << degrees;
    }
}

}  // namespace
