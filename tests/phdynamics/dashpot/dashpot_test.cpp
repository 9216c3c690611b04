/*
 * Steps bodies tied by linear, suspension and orientation dashpots and compares their motion with
 * values worked out beside the simulation. A test places its bodies through the fixture, adds an
 * action to the system, steps the world and reads back positions, velocities or the last impulse.
 * Sleeping and destroyed bodies are covered as well: a sleeping pair must get no impulse and stay
 * asleep, and an action that loses a body must let go of both.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "phdynamics/dashpot/dashpotaction.h"
#include "phdynamics/world/deactivationaction.h"
#include "phdynamics/dashpot/pointdashpotaction.h"
#include "phdynamics/dashpot/suspensiondashpotaction.h"
#include "phdynamics/steppedworld.h"

namespace {

using DashpotTest = SteppedWorldTest;

// Builds the quaternion from the half angle, with the scalar part first; axis must have unit
// length. A turn of 1.5 about y gives (cos 0.75, 0, sin 0.75, 0), about (0.732, 0, 0.682, 0).
Quaternion rotationAbout(const Vector4& axis, f32 angle) {
    const f32 s = std::sin(0.5f * angle);
    return Quaternion(std::cos(0.5f * angle), axis.x * s, axis.y * s, axis.z * s);
}

TEST_F(DashpotTest, ABodyIsPulledToAWorldPointAsStrengthAndDampingGive) {
    // The world must not put the body to sleep on a slow swing.
    world->getDeactivationAction()->setPeriods(INFINITY, INFINITY);
    struct Case {
        f32 strength, damping;
    };
    for (const Case& c : {Case{1.0f, 0.1f}, Case{0.5f, 0.5f}, Case{2.0f, 0.05f}}) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength << " damping " << c.damping);
        RigidBody* body = addBody(Vector4(1.0f, 0.0f, 0.0f), 2.0f);
        addAction(phNew<DashpotAction>(MEMCLASS_ACTION, body, kZeroVector, nullptr, kZeroVector, c.strength, c.damping));
        // Each substep the body moves by its velocity, then the dashpot
        // pushes it by s x (strength x distance + damping x velocity) with
        // s = 151 dt, and the velocity keeps 0.999 of itself.
        f32 x = 1.0f, v = 0.0f;
        const f32 s = 151.0f * kStep;
        // With strength 1 and damping 0.1, s is 3.02. In step 0 the body is still at rest, so x
        // stays 1 and v becomes -3.02 / 2 x 0.999 = -1.508; step 1 then moves x to about 0.9698.
        // Moving x after v instead would put the prediction one step ahead.
        for (int i = 0; i < 250; ++i) {
            step();
            x += kStep * v;
            v = (v - s * (c.strength * x + c.damping * v) / 2.0f) * 0.999f;
            ASSERT_NEAR(body->position.x, x, 1e-4f) << "step " << i;
        }
        EXPECT_LT(std::fabs(body->position.x), 0.02f);
        EXPECT_EQ(body->position.y, 0.0f);
        // The action is deleted and dropped from the fixture's list, or TearDown would delete it
        // again. The body only leaves the system; it stays in bodies and is deleted at the end.
        delete actions.back();
        actions.pop_back();
        system->removeRigidBody(body);
    }
}

TEST_F(DashpotTest, ADashpotBetweenSleepingBodiesDoesNothing) {
    RigidBody* a = addBody(Vector4(0.0f, 0.0f, 0.0f));
    RigidBody* b = addBody(Vector4(3.0f, 0.0f, 0.0f));
    DashpotAction* dashpot = addAction(phNew<DashpotAction>(MEMCLASS_ACTION, a, kZeroVector, b, kZeroVector, 1.0f, 0.1f));
    // One step awake gives the dashpot a nonzero impulse, so the zero read after the second step
    // shows that it was cleared and not merely never set.
    step();
    EXPECT_LT(dashpot->lastImpulse.x, 0.0f);  // A toward B: -J along +x
    a->setActive(false, false);
    b->setActive(false, false);
    // Read after the bodies are put to sleep, so the comparison below covers the sleeping step
    // alone.
    const Vector4 va = a->linearVelocity;
    step();
    EXPECT_EQ(lengthSquared(dashpot->lastImpulse), 0.0f);
    EXPECT_FALSE(a->isActive());
    EXPECT_FALSE(b->isActive());
    EXPECT_EQ(a->linearVelocity.x, va.x);
}

TEST_F(DashpotTest, ASuspensionHoldsAHangingBodyStiffAcrossAndSoftAlongItsAxis) {
    world->setGravity(Vector4(0.0f, -9.81f, 0.0f));
    RigidBody* top = addBody(Vector4(0.0f, 0.0f, 0.0f), 0.0f);
    RigidBody* hanging = addBody(Vector4(0.5f, -0.2f, 0.3f), 3.0f);
    SuspensionDashpotAction* suspension = addAction(phNew<SuspensionDashpotAction>(
        MEMCLASS_ACTION, top, kZeroVector, hanging, kZeroVector, Vector4(0.0f, 2.0f, 0.0f)));
    // The axis was passed with length 2 and is stored with unit length.
    EXPECT_EQ(suspension->axis.y, 1.0f);
    suspension->strength = 0.05f;
    suspension->damping = 0.02f;
    // Strength and damping were written straight to the fields, so the coefficients that depend on
    // them have to be brought up to date before stepping.
    suspension->updateCoefficients();
    // The suspension holds its body awake, so the body cannot fall asleep before it has settled.
    EXPECT_EQ(hanging->keepAwakeCount, 1);
    step(250);
    // At rest the axial tenths of spring and damper carry the weight. Each
    // substep gravity adds g dt downward before the dashpot acts; the damper
    // takes 0.02 x 0.02 x 20000 x 0.1 x 0.1 = 0.08 of that, the spring
    // 0.02 x 20000 x 0.05 x 0.1 x sag = 2 x sag the rest.
    const f32 sag = 9.81f * kStep * (1.0f - 0.08f) / 2.0f;
    EXPECT_NEAR(hanging->position.y, -sag, 5e-4f);
    EXPECT_NEAR(hanging->position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(hanging->position.z, 0.0f, 1e-3f);
    EXPECT_LT(length(hanging->linearVelocity), 1e-2f);
}

TEST_F(DashpotTest, TheAxialFactorIsTheShareOfTheImpulseAlongTheAxis) {
    for (f32 axial : {0.0f, 0.1f, 1.0f}) {
        SCOPED_TRACE(axial);
        RigidBody* top = addBody(Vector4(0.0f, 0.0f, 0.0f), 0.0f);
        RigidBody* body = addBody(Vector4(0.3f, 0.4f, 0.0f), 2.0f);
        SuspensionDashpotAction* suspension = addAction(phNew<SuspensionDashpotAction>(
            MEMCLASS_ACTION, top, kZeroVector, body, kZeroVector, Vector4(0.0f, 1.0f, 0.0f)));
        suspension->axialFactor = axial;
        step();
        // The offset is (0.3, 0.4); the pull keeps its x and axial x its y.
        EXPECT_LT(body->linearVelocity.x, 0.0f);
        // One step from rest leaves the damper no velocity to act on, and the ratio cancels
        // strength, mass and step length. For axial 0.1 it is 0.1 x 0.4 / 0.3 = 0.133, for 0 it is
        // 0 and for 1 it is 1.333, the direction of the offset itself.
        EXPECT_NEAR(body->linearVelocity.y / body->linearVelocity.x, axial * 0.4f / 0.3f, 1e-4f);
        delete actions.back();
        actions.pop_back();
        system->removeRigidBody(body);
    }
}

TEST_F(DashpotTest, ASuspensionBetweenSleepingBodiesNeitherPushesNorWakes) {
    RigidBody* a = addBody(Vector4(0.0f, 0.0f, 0.0f));
    RigidBody* b = addBody(Vector4(0.0f, -2.0f, 0.0f));
    SuspensionDashpotAction* suspension = addAction(
        phNew<SuspensionDashpotAction>(MEMCLASS_ACTION, a, kZeroVector, b, kZeroVector, Vector4(0.0f, 1.0f, 0.0f)));
    a->setActive(false, false);
    b->setActive(false, false);
    // The bodies are 2 m apart, so the spring has an offset to pull on, and only their sleep keeps
    // them still.
    step(3);
    EXPECT_FALSE(a->isActive());
    EXPECT_FALSE(b->isActive());
    EXPECT_EQ(lengthSquared(b->linearVelocity), 0.0f);
    // Its holds on the bodies end with it.
    delete suspension;
    // Dropped from the list because TearDown would otherwise delete the suspension a second time.
    actions.pop_back();
    EXPECT_EQ(a->keepAwakeCount, 0);
    EXPECT_EQ(b->keepAwakeCount, 0);
}

TEST_F(DashpotTest, AnOrientationDashpotTurnsABodyToItsTarget) {
    RigidBody* body = addBody(Vector4(0.0f, 0.0f, 0.0f));
    const f32 p[3] = {0.0f, 0.0f, 0.0f};
    body->setPositionAndRotation(p, rotationAbout(Vector4(0.0f, 1.0f, 0.0f), 1.5f));
    // Start and target turn about different axes, so the body cannot get there by a turn about y
    // alone.
    const Quaternion target = rotationAbout(Vector4(1.0f, 0.0f, 0.0f), 0.5f);
    addAction(phNew<PointDashpotAction>(MEMCLASS_ACTION, body, target, 1.0f, 0.1f));
    step(200);
    Quaternion error;
    body->rotation.mul(error, target);
    EXPECT_LT(error.getAngle(), 0.01f);
    // A body swinging through its target would also show a small error for a moment; the low spin
    // shows that it has settled.
    EXPECT_LT(length(body->angularVelocity), 0.01f);
}

TEST_F(DashpotTest, AnOrientationDashpotLeavesASleepingBodyAndTinyErrorsAlone) {
    RigidBody* body = addBody(Vector4(0.0f, 0.0f, 0.0f));
    const f32 p[3] = {0.0f, 0.0f, 0.0f};
    // 0.0008 radians from its target: no spring, and no spin to damp.
    body->setPositionAndRotation(p, rotationAbout(Vector4(0.0f, 0.0f, 1.0f), 0.0008f));
    addAction(phNew<PointDashpotAction>(MEMCLASS_ACTION, body, kIdentityQuaternion, 1.0f, 0.1f));
    step();
    EXPECT_EQ(lengthSquared(body->angularVelocity), 0.0f);

    // The error is now a full radian, far above the tiny one before, so the missing spin below can
    // only come from sleep.
    body->setPositionAndRotation(p, rotationAbout(Vector4(0.0f, 0.0f, 1.0f), 1.0f));
    body->setActive(false, false);
    step(5);
    EXPECT_FALSE(body->isActive());
    EXPECT_EQ(lengthSquared(body->angularVelocity), 0.0f);
}

TEST_F(DashpotTest, ADestroyedBodyLeavesItsDashpotsEmpty) {
    RigidBody* a = addBody(Vector4(0.0f, 0.0f, 0.0f));
    RigidBody* b = addBody(Vector4(1.0f, 0.0f, 0.0f));
    DashpotAction* dashpot = addAction(phNew<DashpotAction>(MEMCLASS_ACTION, a, kZeroVector, b, kZeroVector, 1.0f, 0.1f));
    SuspensionDashpotAction* suspension = addAction(
        phNew<SuspensionDashpotAction>(MEMCLASS_ACTION, a, kZeroVector, b, kZeroVector, Vector4(0.0f, 1.0f, 0.0f)));
    PointDashpotAction* point = addAction(phNew<PointDashpotAction>(MEMCLASS_ACTION, b, kIdentityQuaternion, 1.0f, 0.1f));
    // b was added last, so pop_back removes exactly its entry and TearDown will not delete it
    // again.
    bodies.pop_back();
    delete b;
    for (BodyPairAction* action : {static_cast<BodyPairAction*>(dashpot), static_cast<BodyPairAction*>(suspension),
                                   static_cast<BodyPairAction*>(point)}) {
        // Both pointers are cleared, although a is still alive where it was the partner.
        EXPECT_EQ(action->bodyA, nullptr);
        EXPECT_EQ(action->bodyB, nullptr);
        EXPECT_EQ(action->childCount(), 0);
    }
    EXPECT_EQ(a->getOwnerLinkCount(), 1);  // its system's
    // The suspension still exists here, so its hold on a must end with the loss of b and not wait
    // for its own destructor.
    EXPECT_EQ(a->keepAwakeCount, 0);
    // Actions told their system they can no longer act.
    EXPECT_EQ(system->getActionCount(), 0);
    // The emptied actions are still in the fixture's list and are deleted at the end; until then
    // the world must step without them.
    step();
}

}  // namespace
