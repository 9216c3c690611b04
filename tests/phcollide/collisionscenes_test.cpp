// Whole worlds stepped as the game steps them: bodies falling, bouncing,
// sliding, rolling, stacking and coming to rest through detection and
// resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "phbase/librarytest.h"
#include "phcollide/worldscenes.h"
#include "phdynamics/world/collisioneventdispatcher.h"
#include "phdynamics/world/contactrecordlistener.h"

namespace {

constexpr f32 kPi = 3.14159265f;

Quaternion aboutAxis(const Vector4& axis, f32 angle) {
    const Vector4 a = axis * (1.0f / length(axis));
    const f32 s = std::sin(0.5f * angle);
    return Quaternion(std::cos(0.5f * angle), a.x * s, a.y * s, a.z * s);
}

class SceneTest : public LibraryTest {};

// Dropped 1.5 m onto the ground. A face lands on several corners, which get
// their impulses in turn, yet the box rebounds no faster than the
// restitution of its impact speed (e = restitution squared, plus at most the
// push that keeps resting contacts apart): the more restitution the higher
// the rebound, never as high as the drop, and the box ends resting on the
// ground, not in it.
TEST_F(SceneTest, ABoxDroppedOnAPlaneBouncesSettlesAndSleeps) {
    f32 previousApex = 0.0f;
    for (f32 restitution : {0.0f, 0.5f, 0.8f}) {
        WorldScene scene;
        RigidBody* ground = scene.addPlane(Vector4(0, 1, 0), Vector4());
        RigidBody* box = scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(0, 2, 0));
        box->restitution = ground->restitution = restitution;
        f32 lowest = 2.0f;
        f32 apex = 0.0f;
        f32 impact = 0.0f;
        f32 rebound = 0.0f;
        bool rebounded = false;
        std::vector<f32> heights;
        for (int frame = 0; frame < 500; ++frame) {
            scene.frame();
            const f32 y = box->position.y;
            lowest = std::fmin(lowest, y);
            if (!rebounded) impact = std::fmin(impact, box->linearVelocity.y);
            rebounded = rebounded || box->linearVelocity.y > 0.0f;
            if (rebounded && frame < 120) apex = std::fmax(apex, y);
            if (rebounded && frame < 120) rebound = std::fmax(rebound, box->linearVelocity.y);
            heights.push_back(y);
        }
        const f32 e = restitution * restitution;
        EXPECT_LE(rebound, -e * impact + 10.0f * WorldScene::kTolerance) << restitution;
        EXPECT_GE(lowest, 0.5f - 1e-3f) << restitution;
        EXPECT_LT(apex, 2.0f) << restitution;
        EXPECT_GT(apex, previousApex) << restitution;
        previousApex = apex;
        // No jitter: still for the last 5 s, just above the ground.
        for (size_t i = 250; i < heights.size(); ++i) EXPECT_NEAR(heights[i], heights.back(), 1e-3f) << restitution;
        EXPECT_LT(heights.back(), 0.5f + WorldScene::kTolerance) << restitution;
        EXPECT_FALSE(box->isActive()) << restitution;
    }
}

// A ball hits the ground at its centre: the rebound is the restitution of
// the impact speed, plus at most the push that keeps resting contacts apart
// (10 x tolerance). It is read after the frame's gravity, which takes g dt
// off it.
TEST_F(SceneTest, ABallReboundsByItsRestitution) {
    for (f32 restitution : {0.5f, 0.8f}) {
        WorldScene scene;
        RigidBody* ground = scene.addPlane(Vector4(0, 1, 0), Vector4());
        RigidBody* ball = scene.addSphere(0.5f, 1.0f, Vector4(0, 2, 0));
        ball->restitution = ground->restitution = restitution;
        f32 impact = 0.0f;
        f32 rebound = 0.0f;
        for (int frame = 0; frame < 60; ++frame) {
            scene.frame();
            if (rebound == 0.0f) impact = std::fmin(impact, ball->linearVelocity.y);
            if (ball->linearVelocity.y > rebound && frame < 50) rebound = ball->linearVelocity.y;
        }
        const f32 e = restitution * restitution;
        EXPECT_GE(rebound, -e * impact * 0.98f - 9.81f * WorldScene::kFrame) << restitution;
        EXPECT_LE(rebound, -e * impact + 10.0f * WorldScene::kTolerance) << restitution;
    }
}

// Friction 0.5 on both sides: the analytic threshold is atan(0.5) = 26.57
// degrees. Set down on the slope 2 degrees below it, the box comes to a
// stop and then stays put for 10 s; 2 degrees above it, it slides with the
// acceleration g (sin - mu cos) down the slope. Every strategy with
// friction holds the threshold.
TEST_F(SceneTest, ABoxOnASlopeSlidesAboveTheFrictionAngleAndSticksBelow) {
    const f32 threshold = std::atan(0.5f);
    for (int option : {Subspace::RESOLVE_CACHED_RESTITUTION, Subspace::RESOLVE_DEFAULT}) {
        for (f32 angle : {threshold - 2.0f * kPi / 180.0f, threshold + 2.0f * kPi / 180.0f}) {
            const bool slides = angle > threshold;
            WorldScene scene(option);
            const Vector4 normal(-std::sin(angle), std::cos(angle), 0);
            RigidBody* ground = scene.addPlane(normal, Vector4());
            RigidBody* box =
                scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, normal * 0.55f, aboutAxis(Vector4(0, 0, 1), angle));
            box->friction = ground->friction = 0.5f;
            scene.run(2.0f);
            const Vector4 start = box->position;
            std::vector<f32> speeds;
            for (int frame = 0; frame < 500; ++frame) {
                const Vector4 before = box->position;
                scene.frame();
                speeds.push_back(length(box->position - before) / WorldScene::kFrame);
                ASSERT_GT(dot(box->position, normal), 0.5f - 1e-3f) << "never into the slope";
            }
            const f32 fastest = *std::max_element(speeds.begin(), speeds.end());
            const f32 travelled = length(box->position - start);
            if (slides) {
                const f32 acceleration = 9.81f * (std::sin(angle) - 0.5f * std::cos(angle));
                EXPECT_NEAR((speeds.back() - speeds.front()) / 10.0f, acceleration, 0.3f * acceleration)
                    << option << " " << angle;
            } else {
                EXPECT_LT(fastest, 0.01f) << option << " " << angle;
                EXPECT_LT(travelled, 0.01f) << option << " " << angle;
            }
        }
    }
}

// Standing: every box rests on the one below, its centre well inside the
// lower box's top face, for the whole 10 s.
TEST_F(SceneTest, AStackOfFiveBoxesStands) {
    WorldScene scene;
    scene.addPlane(Vector4(0, 1, 0), Vector4());
    std::vector<RigidBody*> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(0, 0.55f + 1.05f * static_cast<f32>(i), 0)));
    for (int second = 0; second < 10; ++second) {
        scene.run(1.0f);
        for (int i = 0; i < 5; ++i) {
            const Vector4 below = i == 0 ? Vector4() : boxes[i - 1]->position;
            const Vector4 offset = boxes[i]->position - below;
            EXPECT_LT(std::hypot(offset.x, offset.z), 0.25f) << i << " at " << second;
            const f32 floor = i == 0 ? 0.0f : below.y + 0.5f;
            EXPECT_GE(boxes[i]->position.y - 0.5f, floor - 1e-3f) << i << " at " << second;
            EXPECT_LE(boxes[i]->position.y - 0.5f, floor + WorldScene::kTolerance) << i << " at " << second;
        }
    }
}

// Rolling on the ground into a wall at x = 5: friction turns the slide into
// rolling, and the wall stops the ball without letting it through.
TEST_F(SceneTest, ABallRollsIntoAWall) {
    WorldScene scene;
    scene.addPlane(Vector4(0, 1, 0), Vector4());
    scene.addPlane(Vector4(-1, 0, 0), Vector4(5, 0, 0));
    RigidBody* ball = scene.addSphere(0.5f, 1.0f, Vector4(0, 0.55f, 0));
    ball->linearVelocity.set(3, 0, 0);
    f32 farthest = 0.0f;
    for (int frame = 0; frame < 150; ++frame) {
        scene.frame();
        farthest = std::fmax(farthest, ball->position.x);
        if (frame == 40) EXPECT_NEAR(-ball->angularVelocity.z * 0.5f, ball->linearVelocity.x, 0.2f) << "rolling";
    }
    EXPECT_GT(farthest, 4.3f);
    EXPECT_LE(farthest + 0.5f, 5.0f + 1e-3f);
    EXPECT_LE(ball->linearVelocity.x, 0.01f);
}

int g_contactEvents = 0;
bool countContact(CollisionEvent&) {
    ++g_contactEvents;
    return false;
}

// A box kept awake on the ground is in contact every frame; the listener
// passes its contacts on five times a second.
TEST_F(SceneTest, ContactEventsReachTheListenerAtItsFrequency) {
    WorldScene scene;
    CollisionEventDispatcher* dispatcher = scene.world->getCollisionEventDispatcher();
    ContactRecordListener* listener = phNew<ContactRecordListener>(MEMCLASS_CONTAINER, dispatcher, scene.world);
    scene.world->setCollisionEventListener(listener);
    dispatcher->addCallback(countContact, EVENT_CONTACT);
    scene.addPlane(Vector4(0, 1, 0), Vector4());
    RigidBody* box = scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(0, 0.55f, 0));
    box->keepAwake(true);
    listener->addRecord(box->primitives[0], nullptr, 5.0f, 0.0f, EVENT_CONTACT);
    scene.run(1.0f);
    g_contactEvents = 0;
    scene.run(2.0f);
    EXPECT_GE(g_contactEvents, 9);
    EXPECT_LE(g_contactEvents, 11);
    delete listener;
}

// Fifty boxes dropped in a column tumble into a pile that comes to rest.
TEST_F(SceneTest, APileOfFiftyBoxesSettles) {
    WorldScene scene;
    const std::vector<RigidBody*> boxes = scene.addPile(50);
    scene.run(15.0f);
    for (RigidBody* box : boxes) {
        EXPECT_TRUE(std::isfinite(box->position.x) && std::isfinite(box->position.y) && std::isfinite(box->position.z));
        EXPECT_GT(box->position.y, 0.3f - 1e-3f) << "a box fell through the floor";
        EXPECT_FALSE(box->isActive());
    }
}

}  // namespace
