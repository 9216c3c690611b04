// Bodies set down on fixed ground of every kind, at every starting gap: they
// stay on it, never sinking through, whatever the recovery could or could
// not do with their first overlap.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "phbase/librarytest.h"
#include "phcollide/trianglefixtures.h"
#include "phcollide/worldscenes.h"

namespace {

class RestingBodyTest : public LibraryTest {};

enum class Ground { Plane, FixedBox, FixedMesh };
enum class Shape { Box, Sphere };

const char* nameOf(Ground g) { return g == Ground::Plane ? "plane" : g == Ground::FixedBox ? "fixed box" : "fixed mesh"; }
const char* nameOf(Shape s) { return s == Shape::Box ? "box" : "sphere"; }

// Ground whose top is y = 0.
void addGround(WorldScene& scene, Ground ground) {
    switch (ground) {
        case Ground::Plane: scene.addPlane(Vector4(0, 1, 0), Vector4()); break;
        case Ground::FixedBox: scene.addBox(Vector4(10, 1, 10), 0.0f, Vector4(0, -1, 0)); break;
        case Ground::FixedMesh: {
            phTriangleStore* mesh = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
            addHeightGrid(*mesh, 10, 10, 2.0f, -10.0f, -10.0f, flatGround);
            EXPECT_TRUE(giveMopp(*mesh));
            scene.addMesh(mesh, 0.0f, Vector4());
            break;
        }
    }
}

// Half a metre tall either way; its bottom starts gap above y = 0.
RigidBody* addBody(WorldScene& scene, Shape shape, f32 gap) {
    const Vector4 at(0.3f, 0.5f + gap, 0.2f);
    return shape == Shape::Box ? scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, at) : scene.addSphere(0.5f, 1.0f, at);
}

// Touching, 1 cm and 5 cm into the ground, or 1 mm above it: within a few
// frames the body stands on the ground (no part of it below), and stays.
TEST_F(RestingBodyTest, ABodySetDownAtAnyGapStaysOnTheGround) {
    for (Ground ground : {Ground::Plane, Ground::FixedBox, Ground::FixedMesh}) {
        for (Shape shape : {Shape::Box, Shape::Sphere}) {
            for (f32 gap : {0.0f, -0.01f, -0.05f, 0.001f}) {
                const std::string label = std::string(nameOf(shape)) + " on " + nameOf(ground) + " gap " +
                                          std::to_string(gap);
                WorldScene scene;
                addGround(scene, ground);
                RigidBody* body = addBody(scene, shape, gap);
                f32 lowest = body->position.y;
                f32 highest = body->position.y;
                for (int frame = 0; frame < 250; ++frame) {
                    scene.frame();
                    lowest = std::fmin(lowest, body->position.y);
                    if (frame > 50) highest = std::fmax(highest, body->position.y);
                }
                EXPECT_GT(lowest, 0.5f + std::fmin(gap, 0.0f) - 0.02f) << label;
                EXPECT_GT(body->position.y, 0.5f - 0.01f) << label;
                EXPECT_LT(highest, 0.5f + 0.02f) << label;
                EXPECT_FALSE(body->isActive()) << label;
            }
        }
    }
}

// Two spheres that touch, thrown down at 10 m/s, the upper one closing on
// the lower one slower than an impulse answers (or not at all), fall
// together as one: in 0.6 s they
// drop as far as a sphere falling alone beside them, still touching,
// instead of hanging where they started.
TEST_F(RestingBodyTest, TouchingSpheresFallTogether) {
    for (f32 closing : {0.0f, 0.0005f, 0.005f}) {
        WorldScene scene;
        RigidBody* lower = scene.addSphere(0.3f, 1.0f, Vector4(0, 20.0f, 0));
        RigidBody* upper = scene.addSphere(0.3f, 1.0f, Vector4(0, 20.6f, 0));
        RigidBody* alone = scene.addSphere(0.3f, 1.0f, Vector4(5.0f, 20.0f, 0));
        for (RigidBody* sphere : {lower, upper, alone}) sphere->linearVelocity = Vector4(0, -10.0f, 0);
        upper->linearVelocity.y -= closing;
        scene.run(0.6f);
        ASSERT_LT(alone->position.y, 13.0f);
        EXPECT_NEAR(lower->position.y, alone->position.y, 0.01f) << "closing " << closing;
        EXPECT_NEAR(upper->position.y - lower->position.y, 0.6f, 0.002f) << "closing " << closing;
    }
}

// A frictionless box of restitution 0 kept awake on frictionless ground of
// every kind holds still on it: after a second it neither turns nor slides.
// (Its contacts were left as the impulses, one corner at a time, left them:
// it kept turning at 0.012 rad/s, its corners moving at up to 1 cm/s, and
// threw back what it touched as it rocked. On a mesh it rested now and then
// on single points of its face off its centre, and rocked at 0.2 rad/s.)
TEST_F(RestingBodyTest, AFrictionlessBoxKeptAwakeHoldsStill) {
    for (Ground ground : {Ground::Plane, Ground::FixedBox, Ground::FixedMesh}) {
        WorldScene scene;
        addGround(scene, ground);
        for (RigidBody* fixed : scene.bodies) fixed->friction = 0.0f;
        RigidBody* box = addBody(scene, Shape::Box, 0.0f);
        box->friction = 0.0f;
        box->restitution = 0.0f;
        box->keepAwake(true);
        scene.run(1.0f);
        f32 turning = 0.0f;
        f32 sliding = 0.0f;
        for (int frame = 0; frame < 50; ++frame) {
            scene.frame();
            turning = std::fmax(turning, length(box->angularVelocity));
            sliding = std::fmax(sliding, std::hypot(box->linearVelocity.x, box->linearVelocity.z));
        }
        EXPECT_LT(turning, 0.002f) << nameOf(ground);
        EXPECT_LT(sliding, 0.001f) << nameOf(ground);
    }
}

// A unit box of restitution 0 dropped flat from 3 to 10 m onto ground of
// every kind, at both step lengths the game runs, comes to rest on a face:
// within 10 s it sleeps, tilted less than 2 degrees. (Landing one corner at
// a time, it rocks up onto an edge; found slow at the top of a rock, it
// fell asleep there, tilted 3 to 45 degrees, and stayed so.)
TEST_F(RestingBodyTest, ABoxDroppedFlatSleepsOnAFace) {
    for (Ground ground : {Ground::Plane, Ground::FixedBox, Ground::FixedMesh})
        for (const f32 step : {1.0f / 50.0f, 1.0f / 60.0f})
            for (const f32 height : {3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f}) {
                const std::string label = std::string(nameOf(ground)) + " step 1/" +
                                          std::to_string(std::lround(1.0f / step)) + " from " + std::to_string(height);
                WorldScene scene;
                scene.frameLength = step;
                addGround(scene, ground);
                for (RigidBody* fixed : scene.bodies) fixed->restitution = 0.0f;
                RigidBody* box = addBody(scene, Shape::Box, height);
                box->restitution = 0.0f;
                for (int frame = 0; frame < std::lround(10.0f / step) && box->isActive(); ++frame) scene.frame();
                EXPECT_FALSE(box->isActive()) << label;
                // The face nearest to lying flat: the largest of the box axes'
                // heights.
                f32 flattest = 0.0f;
                for (const Vector4& axis : {Vector4(1, 0, 0), Vector4(0, 1, 0), Vector4(0, 0, 1)}) {
                    Vector4 turned;
                    box->transform.rotateVector(turned, axis);
                    flattest = std::fmax(flattest, std::fabs(turned.y));
                }
                EXPECT_GT(flattest, std::cos(2.0f * 3.14159265f / 180.0f)) << label;
            }
}

}  // namespace
