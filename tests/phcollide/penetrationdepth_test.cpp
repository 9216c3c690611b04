// How deep overlapping shapes reach into each other: the depth is the least
// the first must move to part, found among the face normals of both shapes
// and the directions across an edge of each.
#include <gtest/gtest.h>

#include <cmath>

#include "phbase/librarytest.h"
#include "phcollide/penetrationdepth.h"
#include "phcollide/worldscenes.h"

namespace {

class PenetrationDepthTest : public LibraryTest {};

Quaternion aboutAxis(const Vector4& axis, f32 angle) {
    const f32 s = std::sin(0.5f * angle);
    return Quaternion(std::cos(0.5f * angle), axis.x * s, axis.y * s, axis.z * s);
}

// Unit cubes set on a fixed one: face on face, and turned 45 degrees so that
// an edge of the upper one crosses an edge of the lower one. Each reaches
// 1 mm into the other; every face normal of the crossed pair shows an
// overlap of 35 cm or more.
TEST_F(PenetrationDepthTest, CubesReachingOneMillimetreInAreMeasuredOneMillimetreDeep) {
    constexpr f32 kPi = 3.14159265f;
    const f32 diagonal = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Quaternion lower, upper;
        f32 height;
    };
    for (const Case& c : {Case{"face on face", kIdentityQuaternion, kIdentityQuaternion, 1.0f},
                          Case{"edge across edge", aboutAxis(Vector4(0, 0, 1), 0.25f * kPi),
                               aboutAxis(Vector4(1, 0, 0), 0.25f * kPi), 2.0f * diagonal}}) {
        WorldScene scene;
        RigidBody* lower = scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 0.0f, Vector4(), c.lower);
        RigidBody* upper = scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(0, c.height - 0.001f, 0), c.upper);
        ContactPoint points[PenetrationDepth::MAX_POINTS];
        const int count = PenetrationDepth::measure(upper->primitives[0], lower->primitives[0], points);
        ASSERT_GT(count, 0) << c.name;
        EXPECT_NEAR(points[0].distance, -0.001f, 1e-4f) << c.name;
        EXPECT_NEAR(points[0].normal.y, 1.0f, 1e-3f) << c.name;
    }
}

}  // namespace
