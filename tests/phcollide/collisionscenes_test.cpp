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

// Dropped 1.5 m onto the ground: with restitution 0 the box stays down;
// with more, it rebounds higher, never as high as the drop. A face lands on
// several corners, which get their impulses in turn: the box may spin off
// them, but never sinks into the ground by more than a few millimetres. It
// ends resting on the ground (not hovering over it) and asleep.
TEST_F(SceneTest, ABoxDroppedOnAPlaneBouncesSettlesAndSleeps) {
    f32 previousApex = 0.0f;
    for (f32 restitution : {0.0f, 0.5f, 0.8f}) {
        WorldScene scene;
        RigidBody* ground = scene.addPlane(Vector4(0, 1, 0), Vector4());
        RigidBody* box = scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(0, 2, 0));
        box->restitution = ground->restitution = restitution;
        f32 lowest = 2.0f;
        f32 apex = 0.5f;
        bool landed = false;
        std::vector<f32> heights;
        for (int frame = 0; frame < 500; ++frame) {
            scene.frame();
            const f32 y = box->position.y;
            lowest = std::fmin(lowest, y);
            landed = landed || y < 0.6f;
            if (landed && frame < 120) apex = std::fmax(apex, y);
            heights.push_back(y);
        }
        EXPECT_GE(lowest, 0.5f - 0.005f) << restitution;
        EXPECT_LT(apex, 2.0f) << restitution;
        if (restitution == 0.0f)
            EXPECT_LT(apex, 0.62f) << "no rebound";
        else
            EXPECT_GT(apex, previousApex) << restitution;
        previousApex = apex;
        // No jitter: still for the last 5 s, on the ground.
        for (size_t i = 250; i < heights.size(); ++i) EXPECT_NEAR(heights[i], heights.back(), 1e-3f) << restitution;
        EXPECT_NEAR(heights.back(), 0.5f, 0.01f) << restitution;
        EXPECT_FALSE(box->isActive()) << restitution;
    }
}

// A ball hits the ground at its centre: it leaves at the restitution
// (the product of both sides' values) times the speed it came at. The speed
// after the bounce is read after the frame's gravity, which took g dt off it.
TEST_F(SceneTest, ABallReboundsByItsRestitution) {
    for (f32 e : {0.0f, 0.25f, 0.5f, 1.0f}) {
        WorldScene scene;
        RigidBody* ground = scene.addPlane(Vector4(0, 1, 0), Vector4());
        RigidBody* ball = scene.addSphere(0.5f, 1.0f, Vector4(0, 2.5f, 0));
        ball->restitution = ground->restitution = std::sqrt(e);
        f32 impact = 0.0f;
        f32 rebound = 0.0f;
        for (int frame = 0; frame < 60 && impact == 0.0f; ++frame) {
            const f32 before = ball->linearVelocity.y;
            scene.frame();
            if (ball->linearVelocity.y > before) {
                impact = before;
                rebound = ball->linearVelocity.y + 9.81f * WorldScene::kFrame;
            }
        }
        ASSERT_LT(impact, -6.0f) << e;
        EXPECT_NEAR(rebound / -impact, e, 0.05f) << e;
    }
}

// With full restitution a ball dropped, or thrown up, bounces back to the
// height it first reached, again and again: each peak within 1 % of it. Its
// velocity turns at contact: where the impact is resolved the ball lies
// within the touching distance of the ground, and it never sinks deeper.
// It never falls asleep, though it stands at the same height 0.1 s either
// side of a peak.
// (Bounced with the speed it came at, it left each bounce a step of gravity
// faster than the fall that brought it, and peaked at 2.62, 2.74, 2.86 m...;
// resolved as soon as it would reach the ground within the step, it turned
// up to 4 cm above it.)
TEST_F(SceneTest, AFullyElasticBallNeverGainsHeightAndTurnsAtContact) {
    constexpr f32 kRadius = 0.5f;
    const f32 touching = touchingDistance(WorldScene::kTolerance);
    struct Case {
        f32 drop;
        f32 speed;  // thrown up at
    };
    for (const Case& c : {Case{2.5f, 0.0f}, Case{1.0f, 0.0f}, Case{4.0f, 0.0f}, Case{1.0f, 6.0f}, Case{1.5f, 3.0f}}) {
        WorldScene scene;
        RigidBody* ground = scene.addPlane(Vector4(0, 1, 0), Vector4());
        RigidBody* ball = scene.addSphere(kRadius, 1.0f, Vector4(0, c.drop, 0));
        ball->restitution = ground->restitution = 1.0f;
        ball->linearVelocity.set(0, c.speed, 0);
        std::vector<f32> peaks, turns;
        f32 first = c.drop, before = c.drop, last = c.drop, lowest = c.drop, lastSpeed = c.speed;
        for (int frame = 0; frame < 400; ++frame) {
            scene.frame();
            const f32 y = ball->position.y;
            if (lastSpeed < 0.0f && ball->linearVelocity.y > 0.0f) turns.push_back(last - kRadius);
            if (turns.empty()) first = std::fmax(first, y);
            if (!turns.empty() && last > before && last >= y) peaks.push_back(last);
            lowest = std::fmin(lowest, y);
            before = last;
            last = y;
            lastSpeed = ball->linearVelocity.y;
        }
        ASSERT_GE(peaks.size(), 3u) << c.drop << " " << c.speed;
        for (f32 peak : peaks) EXPECT_NEAR(peak, first, 0.01f * first) << c.drop << " " << c.speed;
        for (f32 gap : turns) EXPECT_NEAR(gap, 0.0f, touching) << c.drop << " " << c.speed;
        EXPECT_GE(lowest - kRadius, -touching) << c.drop << " " << c.speed;
        EXPECT_TRUE(ball->isActive()) << c.drop << " " << c.speed << ": asleep in the air";
    }
}

// Friction mu on both sides, set down on a slope: where mu > tan(angle) the
// box stays put (it may settle by up to 3 cm); where not, it slides 0.5 g (sin - mu cos) t^2 in t = 1.5 s
// (within a tenth).
// A box set down 2 mm above the slope lands on it, not thrown off. One set
// down 5 mm above lands flat, not on one corner after another, and its
// friction then slows it as much as if it had started on the slope (with
// friction 0.5 on 30 degrees it slid 13 % too far; with 0.7 on 40 degrees it
// stopped at once and fell asleep).
TEST_F(SceneTest, ABoxOnASlopeHoldsOrSlidesByItsFriction) {
    struct Case {
        f32 degrees;
        f32 mu;
        f32 gap;
    };
    for (const Case& c : {Case{20, 0.5f, 0.0f}, Case{20, 0.5f, 0.002f}, Case{30, 0.3f, 0.0f}, Case{20, 0.2f, 0.002f},
                          Case{40, 0.5f, 0.0f}, Case{10, 0.1f, 0.0f}, Case{30, 0.5f, 0.005f}, Case{40, 0.7f, 0.005f}}) {
        const f32 angle = c.degrees * kPi / 180.0f;
        WorldScene scene;
        const Vector4 normal(-std::sin(angle), std::cos(angle), 0);
        RigidBody* ground = scene.addPlane(normal, Vector4());
        RigidBody* box =
            scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, normal * (0.5f + c.gap), aboutAxis(Vector4(0, 0, 1), angle));
        box->friction = ground->friction = c.mu;
        const Vector4 start = box->position;
        for (int frame = 0; frame < 75; ++frame) {
            scene.frame();
            ASSERT_GT(dot(box->position, normal), 0.5f - 0.005f) << "never into the slope " << c.degrees << " " << c.mu;
            ASSERT_LT(dot(box->position, normal), 0.5f + 0.01f) << "never off the slope " << c.degrees << " " << c.mu;
        }
        const f32 travelled = length(box->position - start);
        const f32 expected = 0.5f * 9.81f * (std::sin(angle) - c.mu * std::cos(angle)) * 1.5f * 1.5f;
        if (expected <= 0.0f)
            EXPECT_LT(travelled, 0.03f) << c.degrees << " " << c.mu;
        else
            EXPECT_NEAR(travelled, expected, 0.1f * expected) << c.degrees << " " << c.mu;
    }
}

// Five unit cubes stacked 1 cm apart stand for 10 s, whatever their
// friction: no box drifts more than 5 cm sideways, and each stays on the one
// below: sinking into it by no more than 2 cm, and never more than 5 cm
// above it. (Boxes that touched face on face now and then got a sideways
// normal from the distance iteration and slid off the stack.)
TEST_F(SceneTest, AStackOfFiveBoxesStands) {
    for (f32 friction : {0.25f, 0.5f, 1.0f}) {
        WorldScene scene;
        scene.addPlane(Vector4(0, 1, 0), Vector4())->friction = 1.0f;
        std::vector<RigidBody*> boxes;
        for (int i = 0; i < 5; ++i) {
            const Vector4 at(0, 0.51f + 1.01f * static_cast<f32>(i), 0);
            boxes.push_back(scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, at));
            boxes.back()->friction = friction;
        }
        for (int second = 0; second < 10; ++second) {
            scene.run(1.0f);
            for (int i = 0; i < 5; ++i) {
                const Vector4& p = boxes[i]->position;
                EXPECT_LT(std::hypot(p.x, p.z), 0.05f) << friction << " box " << i << " at " << second;
                const f32 floor = i == 0 ? 0.0f : boxes[i - 1]->position.y + 0.5f;
                EXPECT_GT(p.y - 0.5f, floor - 0.02f) << friction << " box " << i << " at " << second;
                EXPECT_LT(p.y - 0.5f, floor + 0.05f) << friction << " box " << i << " at " << second;
            }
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
        if (frame == 40) {
            EXPECT_NEAR(-ball->angularVelocity.z * 0.5f, ball->linearVelocity.x, 0.2f) << "rolling";
        }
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
        EXPECT_GT(box->position.y, 0.3f - 0.02f) << "a box fell through the floor";
        EXPECT_FALSE(box->isActive());
    }
}

// Ten boxes dropped in a column, each landing turned and offset on the one
// below, most with their centre beyond its edge: the column does not stand.
// 2 s after the drop (half a second after the last box lands) their mean
// height is below 1.5 m, where the column stood leaning at 2 m, its boxes
// each moved back to the start of its step by the recovery time after time
// as it tipped over the edge of the one below, and kept none of its motion.
TEST_F(SceneTest, AColumnOfOffsetBoxesFalls) {
    constexpr int kBoxes = 10;
    WorldScene scene;
    const std::vector<RigidBody*> boxes = scene.addPile(kBoxes);
    scene.run(2.0f);
    f32 mean = 0.0f;
    for (const RigidBody* box : boxes) mean += box->position.y / kBoxes;
    EXPECT_LT(mean, 1.5f);
}

// Fifteen boxes dropped in a column: no box ever moves faster than a body
// falling freely from the top of the column. (Boxes the recovery held back in
// the air kept the speed of the fall they were denied, step after step, and
// flew apart at up to 1.2 times that speed when it let them go.)
TEST_F(SceneTest, NoBoxOfAFallingColumnGainsSpeed) {
    constexpr int kBoxes = 15;
    WorldScene scene;
    const std::vector<RigidBody*> boxes = scene.addPile(kBoxes);
    const f32 freeFall = std::sqrt(2.0f * 9.81f * pileBox(kBoxes - 1).position.y);
    f32 fastest = 0.0f;
    for (int frame = 0; frame < 250; ++frame) {
        scene.frame();
        for (const RigidBody* box : boxes) fastest = std::max(fastest, length(box->linearVelocity));
    }
    EXPECT_LT(fastest, freeFall);
}

// A heap: 250 spheres and boxes of mixed sizes dropped in five layers into a
// walled box 4.4 m across, in three layouts. No body holds a speed above
// 3 m/s for half a second while moving less than 0.3 m, and none ever moves
// faster than a body falling freely from the top layer. (Spinning bodies
// wedged against their neighbours were moved back to the start of their step
// by the recovery step after step, and hung in the heap with the fall and
// spin they kept, at up to 9 m/s for seconds.)
TEST_F(SceneTest, NoBodyHangsInAHeap) {
    constexpr int kBodies = 250, kFrames = 150, kHalfSecond = 25;
    constexpr f32 kHalf = 2.2f;
    for (u32 layout : {3u, 5u, 8u}) {
        SCOPED_TRACE(layout);
        WorldScene scene;
        scene.addPlane(Vector4(0, 1, 0), Vector4());
        for (int side = 0; side < 4; ++side) {
            const bool alongX = side < 2;
            const f32 at = side % 2 ? kHalf + 0.5f : -kHalf - 0.5f;
            scene.addBox(alongX ? Vector4(kHalf + 1, 2, 0.5f) : Vector4(0.5f, 2, kHalf + 1), 0.0f,
                         alongX ? Vector4(0, 2, at) : Vector4(at, 2, 0));
        }
        u32 seed = layout;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<f32>(seed >> 8) / 16777216.0f;
        };
        std::vector<RigidBody*> bodies;
        f32 top = 0.0f;
        for (int i = 0; i < kBodies; ++i) {
            const Vector4 at((next() * 2 - 1) * (kHalf - 0.6f), 1.0f + static_cast<f32>(i / 50) + 0.5f * next(),
                             (next() * 2 - 1) * (kHalf - 0.6f));
            top = std::max(top, at.y);
            if (next() < 0.5f) {
                bodies.push_back(scene.addSphere(0.2f + 0.15f * next(), 1.0f, at));
            } else {
                const Vector4 half(0.15f + 0.2f * next(), 0.15f + 0.2f * next(), 0.15f + 0.2f * next());
                const Vector4 axis(next() - 0.5f, next() - 0.5f, next() - 0.5f);
                bodies.push_back(scene.addBox(half, 1.0f, at, aboutAxis(axis, 6.0f * next())));
            }
        }
        const f32 freeFall = std::sqrt(2.0f * 9.81f * top);
        std::vector<std::vector<Vector4>> path(bodies.size());
        std::vector<int> fastFor(bodies.size(), 0);
        f32 fastest = 0.0f;
        int hanging = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            scene.frame();
            for (size_t i = 0; i < bodies.size(); ++i) {
                const f32 speed = length(bodies[i]->linearVelocity);
                fastest = std::max(fastest, speed);
                path[i].push_back(bodies[i]->position);
                fastFor[i] = speed > 3.0f ? fastFor[i] + 1 : 0;
                const bool stuck = fastFor[i] > kHalfSecond &&
                                   length(path[i].back() - path[i][path[i].size() - 1 - kHalfSecond]) < 0.3f;
                hanging += stuck ? 1 : 0;
            }
        }
        EXPECT_EQ(hanging, 0) << "body-frames hanging in the heap";
        EXPECT_LT(fastest, freeFall);
    }
}

}  // namespace
