// The five joints holding bodies in a stepped world.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "phdynamics/constraint/constraintsolver.h"
#include "phdynamics/constraint/constraintsolveraction.h"
#include "phdynamics/constraint/constraintsolveractionholder.h"
#include "phdynamics/constraint/jointconstraints.h"
#include "phdynamics/constraint/joints.h"
#include "phdynamics/steppedworld.h"

namespace {

class JointsTest : public SteppedWorldTest {
protected:
    void SetUp() override {
        SteppedWorldTest::SetUp();
        holder = addAction(phNew<ConstraintSolverActionHolder>(MEMCLASS_ACTION));
        // Swinging bodies pass through rest at their turning points.
        holder->getSolverAction()->setFreezeScale(0.0f);
    }
    void TearDown() override {
        for (Joint* joint : joints) delete joint;
        SteppedWorldTest::TearDown();
    }
    template <class J>
    J* add(J* joint) {
        joints.push_back(joint);
        holder->addJoint(joint);
        return joint;
    }
    template <class J>
    J* make(RigidBody* a, RigidBody* b) {
        return phNew<J>(MEMCLASS_ACTION, a, b);
    }
    Vector4 worldPoint(const RigidBody& body, const Vector4& local) {
        Vector4 p;
        body.transform.transformPoint(p, local);
        return p;
    }

    ConstraintSolverActionHolder* holder = nullptr;
    std::vector<Joint*> joints;
};

// A door hinged on the world along y at its edge: pushed open, it stops at
// its limit; its motor (target angle 0) then swings it back shut.
TEST_F(JointsTest, DoorStopsAtItsLimitAndItsMotorDrivesItBack) {
    RigidBody* door = addBody(Vector4(0.5f, 0.0f, 0.0f));
    HingeJoint* hinge = make<HingeJoint>(door, nullptr);
    hinge->setWorldPivotAndAxis(Vector4(0, 0, 0), Vector4(0, 1, 0));
    hinge->limit.limitEnabled = 1;
    hinge->limit.lowerLimit = -0.6f;
    hinge->limit.upperLimit = 0.6f;
    add(hinge);
    const auto angle = [&] { return static_cast<HingeConstraint*>(hinge->constraint)->getAngle(); };
    door->angularVelocity.set(0.0f, 4.0f, 0.0f);
    // The first step moves the hinge's edge with the push; from then on the
    // rows hold it.
    step();
    f32 widest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        step();
        widest = std::max(widest, std::fabs(angle()));
        EXPECT_LT(length(worldPoint(*door, Vector4(-0.5f, 0, 0))), 0.03f) << i;
    }
    EXPECT_NEAR(widest, 0.6f, 0.06f);
    // The motor: speed 0 holds the target angle 0.
    hinge->limit.motorEnabled = 1;
    hinge->limit.motorMaxTorque = 100.0f;
    hinge->refresh();
    for (int i = 0; i < 200; ++i) step();
    // Its first, capped push leaves the target a little way toward where
    // the door was; the door rests there.
    const f32 target = static_cast<HingeConstraint*>(hinge->constraint)->motorAngle;
    EXPECT_LT(std::fabs(target), 0.1f);
    EXPECT_NEAR(angle(), target, 0.005f);
    EXPECT_NEAR(door->position.y, 0.0f, 0.02f);
}

// A pendulum on a pivot keeps its length through a minute of swinging.
TEST_F(JointsTest, PendulumOnAPivotKeepsItsLength) {
    world->setGravity(Vector4(0.0f, -9.81f, 0.0f));
    RigidBody* bob = addBody(Vector4(1.5f, 0.0f, 0.0f));
    PivotJoint* pivot = make<PivotJoint>(bob, nullptr);
    pivot->setWorldPivot(Vector4(0, 0, 0));
    add(pivot);
    f32 shortest = 10.0f, longest = 0.0f, lowest = 0.0f;
    for (int i = 0; i < 3000; ++i) {
        step();
        const f32 l = length(bob->position);
        shortest = std::min(shortest, l);
        longest = std::max(longest, l);
        lowest = std::min(lowest, bob->position.y);
    }
    EXPECT_GT(shortest, 1.45f);
    EXPECT_LT(longest, 1.55f);
    EXPECT_LT(lowest, -1.4f);  // it swung
}

// Two bodies on frame joints, one to the world and one to the other, stay
// as they were placed under gravity.
TEST_F(JointsTest, FrameJointsHoldBodiesRigidUnderGravity) {
    world->setGravity(Vector4(0.0f, -9.81f, 0.0f));
    RigidBody* a = addBody(Vector4(0.0f, 2.0f, 0.0f));
    RigidBody* b = addBody(Vector4(1.0f, 2.0f, 0.0f));
    FrameJoint* toWorld = make<FrameJoint>(a, nullptr);
    toWorld->frameB = a->transform;
    add(toWorld);
    FrameJoint* between = make<FrameJoint>(a, b);
    between->frameA.setTranslation(Vector4(0.5f, 0.0f, 0.0f));
    between->frameB.setTranslation(Vector4(-0.5f, 0.0f, 0.0f));
    add(between);
    for (int i = 0; i < 200; ++i) step();
    EXPECT_LT(length(a->position - Vector4(0.0f, 2.0f, 0.0f)), 0.03f);
    EXPECT_LT(length(b->position - Vector4(1.0f, 2.0f, 0.0f)), 0.06f);
    // No turn: B's x axis still points along world x.
    Vector4 x;
    b->transform.rotateVector(x, Vector4(1, 0, 0));
    EXPECT_GT(x.x, 0.998f);
}

// A body on a dual limit slides along x only as far as its limit and turns
// about y only as far as its other limit; across the slide it is held.
TEST_F(JointsTest, DualLimitKeepsSlideAndTurnWithinTheirLimits) {
    RigidBody* body = addBody(Vector4(0.0f, 0.0f, 0.0f));
    DualLimitJoint* joint = make<DualLimitJoint>(nullptr, body);
    for (JointLimit& l : joint->limits) {
        l.limitEnabled = 1;
        l.lowerLimit = -0.3f;
        l.upperLimit = 0.3f;
    }
    add(joint);
    body->linearVelocity.set(2.0f, 1.0f, 0.5f);
    body->angularVelocity.set(0.0f, 3.0f, 0.0f);
    f32 farthest = 0.0f, across = 0.0f;
    for (int i = 0; i < 100; ++i) {
        step();
        farthest = std::max(farthest, body->position.x);
        across = std::max(across, std::hypot(body->position.y, body->position.z));
    }
    EXPECT_NEAR(farthest, 0.3f, 0.04f);
    EXPECT_LT(across, 0.03f);
    Vector4 x;
    body->transform.rotateVector(x, Vector4(1, 0, 0));
    EXPECT_NEAR(std::atan2(-x.z, x.x), 0.3f, 0.05f);
}

// A distance joint keeps a body on a sphere round the world point; one
// whose pivots coincide gives no impulse at all.
TEST_F(JointsTest, DistanceJointKeepsItsLength) {
    world->setGravity(Vector4(0.0f, -9.81f, 0.0f));
    RigidBody* bob = addBody(Vector4(0.0f, -2.0f, 0.0f));
    bob->linearVelocity.set(3.0f, 0.0f, 0.0f);
    PivotLengthJoint* rod = make<PivotLengthJoint>(bob, nullptr);
    rod->length = 2.0f;
    add(rod);
    f32 worst = 0.0f;
    for (int i = 0; i < 300; ++i) {
        step();
        worst = std::max(worst, std::fabs(length(bob->position) - 2.0f));
    }
    EXPECT_LT(worst, 0.05f);

    world->setGravity(Vector4(0.0f, 0.0f, 0.0f));
    RigidBody* free = addBody(Vector4(5.0f, 0.0f, 0.0f));
    free->linearVelocity.set(1.0f, 0.0f, 0.0f);
    PivotLengthJoint* none = make<PivotLengthJoint>(free, free);
    add(none);
    step();
    EXPECT_EQ(free->linearVelocity.x, 1.0f);
    EXPECT_TRUE(std::isfinite(free->position.x));
}

// An axis whose x is exactly 0.57 takes its perpendicular from x.
TEST_F(JointsTest, HingePerpendicularFromTheAxis) {
    RigidBody* door = addBody(Vector4(0.0f, 0.0f, 0.0f));
    HingeJoint* hinge = make<HingeJoint>(door, nullptr);
    joints.push_back(hinge);
    hinge->setWorldPivotAndAxis(Vector4(1, 2, 3), Vector4(0.57f, 0.8f, 0.0f));
    EXPECT_NEAR(hinge->perpA.z, -1.0f, 1e-6f);
    EXPECT_NEAR(hinge->pivotB.y, 2.0f, 1e-6f);
    EXPECT_EQ(hinge->constraint, nullptr);
}

// Between two immovable bodies every joint's rows have no mass: no impulse,
// nothing that is not a number.
TEST_F(JointsTest, ImmovablePairsGiveNoImpulse) {
    RigidBody* ground = addBody(Vector4(0.0f, 0.0f, 0.0f), 0.0f);
    add(make<PivotLengthJoint>(ground, nullptr))->length = 0.5f;
    add(make<PivotJoint>(ground, nullptr));
    HingeJoint* hinge = add(make<HingeJoint>(ground, nullptr));
    hinge->limit.motorEnabled = 1;
    hinge->limit.motorMaxTorque = 1.0f;
    hinge->refresh();
    add(make<DualLimitJoint>(ground, nullptr))->limits[0].limitEnabled = 1;
    add(make<FrameJoint>(ground, nullptr));
    step(3);
    EXPECT_EQ(ground->linearVelocity.x, 0.0f);
    EXPECT_EQ(ground->angularVelocity.y, 0.0f);
    EXPECT_EQ(ground->position.x, 0.0f);
}

// Every joint may be added, refreshed, released and destroyed in any order
// with the bodies it holds.
TEST_F(JointsTest, JointsComeAndGoInAnyOrder) {
    const std::function<Joint*(RigidBody*, RigidBody*)> makers[] = {
        [&](RigidBody* a, RigidBody* b) { return make<PivotLengthJoint>(a, b); },
        [&](RigidBody* a, RigidBody* b) { return make<PivotJoint>(a, b); },
        [&](RigidBody* a, RigidBody* b) { return make<HingeJoint>(a, b); },
        [&](RigidBody* a, RigidBody* b) { return make<DualLimitJoint>(a, b); },
        [&](RigidBody* a, RigidBody* b) { return make<FrameJoint>(a, b); },
    };
    for (const auto& makeJoint : makers) {
        RigidBody* a = addBody(Vector4(0.0f, 0.0f, 0.0f));
        RigidBody* b = addBody(Vector4(1.0f, 0.0f, 0.0f));
        // Refreshed before it is added: nothing is built.
        Joint* joint = makeJoint(a, b);
        EXPECT_EQ(joint->refresh(), nullptr);
        add(joint);
        Constraint* built = joint->constraint;
        ASSERT_TRUE(built);
        // A new tau reaches the same constraint without registering again.
        joint->tau = 0.5f;
        EXPECT_EQ(joint->refresh(), built);
        EXPECT_EQ(holder->getSolver()->getConstraintCount(), 1);
        step();
        holder->removeJoint(joint);
        EXPECT_EQ(joint->constraint, nullptr);
        EXPECT_EQ(joint->refresh(), nullptr);
        holder->addJoint(joint);
        step();
        // A body goes first: the joint lets go and leaves the holder.
        std::erase(bodies, b);
        delete b;
        EXPECT_EQ(joint->constraint, nullptr);
        EXPECT_EQ(holder->getSolver()->getConstraintCount(), 0);
        step();
        std::erase(joints, joint);
        delete joint;
        // And a joint goes before its body.
        joint = add(makeJoint(a, nullptr));
        step();
        std::erase(joints, joint);
        delete joint;
        EXPECT_EQ(holder->childCount(), 0);
        std::erase(bodies, a);
        delete a;
    }
}

}  // namespace
