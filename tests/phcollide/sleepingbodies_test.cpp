// Bodies asleep on the ground and the bodies that come to touch them: a body
// that only settles against a sleeping one leaves it (and all it rests
// against) asleep and holds still on it; one that knocks into it wakes it,
// with the sleepers it touches and those resting on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "phbase/librarytest.h"
#include "phcollide/worldscenes.h"

namespace {

class SleepingBodyTest : public LibraryTest {};

// A row of five boxes, side by side 1 mm apart, asleep on the ground, and
// (when topped) a smaller box asleep on the second, 20 cm clear of the
// first and the third; a box let go above the first one, its bottom drop
// above that box's top.
struct Row {
    WorldScene scene;
    std::vector<RigidBody*> row;
    RigidBody* dropped = nullptr;

    explicit Row(f32 drop, bool topped = false) {
        scene.addPlane(Vector4(0, 1, 0), Vector4());
        for (int i = 0; i < 5; ++i)
            row.push_back(scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(1.001f * static_cast<f32>(i), 0.5f, 0)));
        if (topped) row.push_back(scene.addBox(Vector4(0.3f, 0.3f, 0.3f), 1.0f, Vector4(1.001f, 1.301f, 0)));
        scene.run(2.0f);
        for (RigidBody* box : row) EXPECT_FALSE(box->isActive()) << "the row fell asleep first";
        dropped = scene.addBox(Vector4(0.4f, 0.4f, 0.4f), 1.0f, Vector4(0, 1.4f + drop, 0));
    }
    int awake() const {
        int n = 0;
        for (RigidBody* box : row) n += box->isActive() ? 1 : 0;
        return n;
    }
};

// Set down 5 mm above it (touching at 0.3 m/s, the speed of a body that
// settles), the box comes to rest on the first of the row and falls asleep
// with the row still asleep under it. (Woken by every touch, the first box
// woke and the four it touched with it.)
TEST_F(SleepingBodyTest, OnlyAKnockWakesASleepingRow) {
    {
        Row gentle(0.005f);
        for (int frame = 0; frame < 150; ++frame) {
            gentle.scene.frame();
            ASSERT_EQ(gentle.awake(), 0) << "frame " << frame;
        }
        EXPECT_FALSE(gentle.dropped->isActive());
        EXPECT_NEAR(gentle.dropped->position.y, 1.4f, 0.01f) << "it rests on the first box";
    }
}

// Dropped 1 m, the box knocks the first of the row awake; the second, which
// it touches, wakes with it, and the box resting on the second with that.
// The rest of the row, standing on the ground beside them, sleeps on, and
// the woken boxes fall asleep again where they were. (Woken with their
// whole chain of sleeping neighbours, a pile's boxes all woke at every
// knock anywhere in it.)
TEST_F(SleepingBodyTest, AKnockWakesTheSleepersTouchedAndThoseRestingOnThem) {
    Row knock(1.0f, true);
    std::vector<Vector4> before;
    for (const RigidBody* box : knock.row) before.push_back(box->position);
    std::vector<bool> woke(knock.row.size(), false);
    for (int frame = 0; frame < 100; ++frame) {
        knock.scene.frame();
        for (size_t i = 0; i < knock.row.size(); ++i) woke[i] = woke[i] || knock.row[i]->isActive();
    }
    const bool wakes[] = {true, true, false, false, false, true};
    for (size_t i = 0; i < knock.row.size(); ++i) {
        EXPECT_EQ(woke[i], wakes[i]) << "box " << i;
        EXPECT_FALSE(knock.row[i]->isActive()) << "box " << i << " asleep again";
        EXPECT_LT(length(knock.row[i]->position - before[i]), 0.02f) << "box " << i;
    }
}

// A frictionless box slides into a sleeping one slower than a knock: the
// sleeper wakes and is pushed, and just after the push the two carry the
// slider's momentum. Where both keep more than the still speed (a body that
// moves less than 1 cm in 0.2 s sleeps, 5 cm/s), they carry it on: 1.5 s
// later it is whole. (Held as by a wall against every push slower than
// 0.15 m/s, the sleeper stopped the slider dead and never moved; woken
// before the slider reached it, it was found still and slept again in the
// middle of the push.)
TEST_F(SleepingBodyTest, ASlowBodyPushesTheSleeperItRunsInto) {
    struct Case {
        f32 speed;
        bool carriedOn;
    } cases[] = {{0.05f, false}, {0.1f, false}, {0.14f, true}, {0.2f, true}, {0.4f, true}};
    for (const Case& c : cases) {
        WorldScene scene;
        scene.addPlane(Vector4(0, 1, 0), Vector4())->friction = 0.0f;
        RigidBody* sleeper = scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(0, 0.5f, 0));
        sleeper->friction = 0.0f;
        scene.run(2.0f);
        ASSERT_FALSE(sleeper->isActive()) << c.speed;
        // 5 mm apart: the slider arrives within 0.1 s, before a freeze test
        // can find even the slowest one still.
        RigidBody* slider = scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(-1.005f, 0.5f, 0));
        slider->friction = 0.0f;
        slider->linearVelocity = Vector4(c.speed, 0, 0);
        scene.run(0.16f);
        EXPECT_TRUE(sleeper->isActive()) << c.speed;
        EXPECT_GT(sleeper->linearVelocity.x, 0.4f * c.speed) << c.speed;
        EXPECT_NEAR(slider->linearVelocity.x + sleeper->linearVelocity.x, c.speed, 0.1f * c.speed) << c.speed;
        scene.run(1.5f);
        if (!c.carriedOn) continue;
        EXPECT_GT(sleeper->position.x, 0.5f * c.speed) << c.speed;
        EXPECT_NEAR(slider->linearVelocity.x + sleeper->linearVelocity.x, c.speed, 0.1f * c.speed) << c.speed;
    }
}

// A frictionless box of restitution 0, kept awake, slides into a sleeping
// box of the same mass on frictionless ground. From the push on, the two
// never move across the ground with more energy than the slider brought,
// and the slider never turns back beyond the hold speed: it carries the
// sleeper on or stops against it. (Rocking on the ground as it slid, the
// slider was thrown back off the sleeper: at 0.01 m/s it left at 0.033 m/s,
// 11 times the energy it came with; woken by a push at 0.02 m/s, the
// sleeper and the slider later parted with 7 times it.)
TEST_F(SleepingBodyTest, ASlowPusherKeepsItsMomentumOrStopsAgainstASleeper) {
    for (const f32 speed : {0.01f, 0.02f, 0.025f, 0.03f, 0.04f, 0.05f, 0.1f, 0.2f, 0.5f}) {
        WorldScene scene;
        RigidBody* ground = scene.addPlane(Vector4(0, 1, 0), Vector4());
        ground->friction = 0.0f;
        ground->restitution = 0.0f;
        RigidBody* sleeper = scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(0, 0.5f, 0));
        sleeper->friction = 0.0f;
        sleeper->restitution = 0.0f;
        scene.run(2.0f);
        ASSERT_FALSE(sleeper->isActive()) << speed;
        RigidBody* slider = scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(-1.005f, 0.5f, 0));
        slider->friction = 0.0f;
        slider->restitution = 0.0f;
        slider->keepAwake(true);
        slider->linearVelocity = Vector4(speed, 0, 0);
        const auto across = [](const RigidBody* body) {
            return 0.5f * body->mass * (body->linearVelocity.x * body->linearVelocity.x +
                                        body->linearVelocity.z * body->linearVelocity.z);
        };
        const f32 brought = 0.5f * slider->mass * speed * speed;
        f32 most = 0.0f;
        f32 back = 0.0f;
        for (int frame = 0; frame < 150; ++frame) {
            scene.frame();
            most = std::max(most, across(slider) + across(sleeper));
            back = std::min(back, slider->linearVelocity.x);
        }
        EXPECT_LE(most, 1.01f * brought) << speed;
        EXPECT_GE(back, -0.0015f) << speed;
    }
}

// The same push from every gap between 5 mm and 30 cm, at both step lengths
// the game runs, on a plane and on a fixed slab: from the start to three
// seconds past the push, the two never move with more kinetic energy,
// across the ground and turning, than the slider brought (5 % spare).
// (Held apart from the ground at the hold speed whatever the gap, a resting
// box rose and fell back one corner at a time: from 5 cm and farther the
// pair turned with up to 94 times the energy and slid with up to 4.5 times
// it.) The vertical speed is left out: a body resting on the ground ends
// each step with that step's fall, which its contacts take back in the
// next.
TEST_F(SleepingBodyTest, ASlowPusherGainsNoEnergyFromAnyGap) {
    const auto energy = [](const RigidBody* body) {
        const Vector4& v = body->linearVelocity;
        const Vector4& w = body->angularVelocity;
        // A cube's inertia is the same about every axis.
        return 0.5f * body->mass * (v.x * v.x + v.z * v.z) + 0.5f * body->inertiaBody.at(0, 0) * dot(w, w);
    };
    for (const bool slab : {false, true})
        for (const f32 step : {1.0f / 50.0f, 1.0f / 60.0f})
            for (const f32 gap : {0.005f, 0.02f, 0.05f, 0.1f, 0.2f, 0.3f})
                for (const f32 speed : {0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.1f, 0.2f, 0.5f}) {
                    const std::string label = std::string(slab ? "fixed box" : "plane") + " step 1/" +
                                              std::to_string(std::lround(1.0f / step)) + " gap " +
                                              std::to_string(gap) + " speed " + std::to_string(speed);
                    WorldScene scene;
                    scene.frameLength = step;
                    RigidBody* ground = slab ? scene.addBox(Vector4(10, 1, 10), 0.0f, Vector4(0, -1, 0))
                                             : scene.addPlane(Vector4(0, 1, 0), Vector4());
                    RigidBody* sleeper = scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(0, 0.5f, 0));
                    for (RigidBody* body : {ground, sleeper}) {
                        body->friction = 0.0f;
                        body->restitution = 0.0f;
                    }
                    scene.run(2.0f);
                    ASSERT_FALSE(sleeper->isActive()) << label;
                    RigidBody* slider =
                        scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(-1.0f - gap, 0.5f, 0));
                    slider->friction = 0.0f;
                    slider->restitution = 0.0f;
                    slider->keepAwake(true);
                    slider->linearVelocity = Vector4(speed, 0, 0);
                    const f32 brought = energy(slider);
                    f32 most = 0.0f;
                    for (int frame = 0; frame < std::lround((gap / speed + 3.0f) / step); ++frame) {
                        scene.frame();
                        most = std::max(most, energy(slider) + energy(sleeper));
                    }
                    EXPECT_LE(most, 1.05f * brought) << label;
                }
}

// A box slides along frictionless ground into a box of the same size asleep
// on it, from every gap between 5 mm and 30 cm, at both step lengths the
// game runs (1/50 s, and 1/60 s at 60 frames a second), with the boxes
// frictionless and with friction 0.5. From 0.1 m/s on the sleeper wakes
// and is pushed on; from 0.2 m/s on the two carry at least 90 % of the
// momentum just after the push, and over the next second their middle
// moves on at 85 % of the speed that momentum gives it. (The sleeper
// stopped the slider dead as a wall wherever the gap was a whole number of
// steps of travel, where it fell asleep again as the slider arrived, or at
// a gap that the slider closed within two steps; pushed, the pair stood
// still in place while the recovery took back each step's motion of a
// corner it wrongly found overlapping.)
TEST_F(SleepingBodyTest, ASleeperIsNeverAWallToABodySlidingIntoIt) {
    for (const f32 step : {1.0f / 50.0f, 1.0f / 60.0f})
        for (const f32 friction : {0.0f, 0.5f})
            for (const f32 gap : {0.005f, 0.02f, 0.05f, 0.1f, 0.2f, 0.3f})
                for (const f32 speed : {0.1f, 0.12f, 0.14f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}) {
                    const std::string label = "step 1/" + std::to_string(std::lround(1.0f / step)) + " friction " +
                                              std::to_string(friction) + " gap " + std::to_string(gap) + " speed " +
                                              std::to_string(speed);
                    WorldScene scene;
                    scene.frameLength = step;
                    scene.addPlane(Vector4(0, 1, 0), Vector4())->friction = 0.0f;
                    RigidBody* sleeper = scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(0, 0.5f, 0));
                    sleeper->friction = friction;
                    scene.run(2.0f);
                    ASSERT_FALSE(sleeper->isActive()) << label;
                    RigidBody* slider = scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(-1.0f - gap, 0.5f, 0));
                    slider->friction = friction;
                    slider->linearVelocity = Vector4(speed, 0, 0);
                    bool woke = false;
                    for (int frame = 0; frame < std::lround((gap / speed + 0.2f) / step); ++frame) {
                        scene.frame();
                        woke = woke || sleeper->isActive();
                    }
                    EXPECT_TRUE(woke) << label;
                    const f32 pushedFrom = sleeper->position.x;
                    const f32 momentum = slider->linearVelocity.x + sleeper->linearVelocity.x;
                    const f32 middle = 0.5f * (slider->position.x + sleeper->position.x);
                    scene.run(1.0f);
                    if (speed < 0.2f) {
                        EXPECT_GT(std::fmax(pushedFrom, sleeper->position.x), 0.01f) << label;
                        continue;
                    }
                    EXPECT_GT(momentum, 0.9f * speed) << label;
                    EXPECT_GT(0.5f * (slider->position.x + sleeper->position.x) - middle, 0.85f * 0.5f * speed) << label;
                }
}

// A frictionless box slides at 0.3 m/s along a sleeping plank into a box
// asleep on the plank: though it lies on a sleeping body, it slides, and
// the box it reaches wakes and is pushed on along the plank.
TEST_F(SleepingBodyTest, ABodySlidingAlongASleeperPushesTheNextOne) {
    WorldScene scene;
    scene.addPlane(Vector4(0, 1, 0), Vector4());
    RigidBody* plank = scene.addBox(Vector4(3.0f, 0.25f, 1.0f), 10.0f, Vector4(0, 0.25f, 0));
    plank->friction = 0.0f;
    RigidBody* sleeper = scene.addBox(Vector4(0.4f, 0.4f, 0.4f), 1.0f, Vector4(1.0f, 0.9f, 0));
    sleeper->friction = 0.0f;
    scene.run(2.0f);
    ASSERT_FALSE(sleeper->isActive());
    ASSERT_FALSE(plank->isActive());
    RigidBody* slider = scene.addBox(Vector4(0.4f, 0.4f, 0.4f), 1.0f, Vector4(0.15f, 0.9f, 0));
    slider->friction = 0.0f;
    slider->linearVelocity = Vector4(0.3f, 0, 0);
    scene.run(3.0f);
    EXPECT_TRUE(sleeper->isActive());
    EXPECT_GT(sleeper->position.x, 1.2f);
    EXPECT_NEAR(slider->linearVelocity.x + sleeper->linearVelocity.x, 0.3f, 0.05f);
}

// A long plank slides slowly on frictionless ground; a frictionless box set
// on its back end falls asleep there as the plank slides on under it. The
// plank slides out from under the box, and the box wakes and falls to the
// ground. (Woken only by a body coming at it, the box stayed asleep in the
// air where the plank had held it.)
TEST_F(SleepingBodyTest, ASleeperWakesWhenItsSupportSlidesAway) {
    WorldScene scene;
    scene.addPlane(Vector4(0, 1, 0), Vector4())->friction = 0.0f;
    RigidBody* plank = scene.addBox(Vector4(2.0f, 0.25f, 0.5f), 10.0f, Vector4(0, 0.25f, 0));
    plank->friction = 0.0f;
    plank->linearVelocity = Vector4(0.3f, 0, 0);
    RigidBody* box = scene.addBox(Vector4(0.25f, 0.25f, 0.25f), 1.0f, Vector4(-1.5f, 0.751f, 0));
    box->friction = 0.0f;
    bool slept = false;
    for (int frame = 0; frame < 250; ++frame) {
        scene.frame();
        slept = slept || !box->isActive();
    }
    ASSERT_TRUE(slept) << "the box fell asleep on the plank";
    EXPECT_GT(plank->position.x, 1.2f) << "the plank slid out from under the box";
    EXPECT_NEAR(box->position.y, 0.25f, 0.02f) << "the box lies on the ground";
}

}  // namespace
