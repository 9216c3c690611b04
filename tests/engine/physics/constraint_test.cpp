/*
 * Runs each kind of constraint through its life: made from one or two bodies, added to the world,
 * tuned, stepped, and destroyed or left to the world. Some tests judge by motion, such as a ball
 * swinging on a hinge. Others look into the joint or action behind the record to see which setting
 * reached it. The count of the world's constraint pool shows whether records were given back.
 */
#include "engine/physics/constraint.h"

#include <cmath>

#include "physicsfixture.h"
#include "phdynamics/constraint/joints.h"
#include "phdynamics/dashpot/dashpotaction.h"
#include "phdynamics/dashpot/pointdashpotaction.h"
#include "phdynamics/dashpot/suspensiondashpotaction.h"

namespace {

class ConstraintTest : public PhysicsTest {
protected:
    // A ball one unit along x from a hinge at (0, 2, 0) about z, let go.
    ConstraintRecord* hingedBall(PhysicsBody** ball) {
        *ball = addBall(1.0f, 2.0f, 0.0f);
        // With no second body the hinge ties the ball to a fixed point in the world.
        ConstraintRecord* hinge = Physics_CreateConstraint(world, *ball, nullptr, CONSTRAINT_HINGE);
        // The ball's centre is exactly 1 from this pivot, the radius that the swing test then
        // checks on every step.
        const f32 pivot[3] = {0, 2, 0};
        const f32 axis[3] = {0, 0, 1};
        Physics_SetHingePivotAndAxis(hinge, pivot, axis);
        return hinge;
    }
    // The ball's angle about the hinge, from +x toward +y.
    static f32 angleOf(PhysicsBody* ball, f32* radius, f32* z) {
        f32 p[3];
        Physics_GetPosition(ball, p);
        *radius = std::hypot(p[0], p[1] - 2.0f);
        *z = p[2];
        // A ball level with the pivot on the +x side is at 0, hanging straight down is -pi / 2,
        // and level on the far side is close to -pi.
        return std::atan2(p[1] - 2.0f, p[0]);
    }
};

TEST_F(ConstraintTest, AHingeWithoutASecondBodySwingsTheBodyAboutAFixedPivotWithinItsLimits) {
    for (bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limited" : "free");
        PhysicsBody* ball = nullptr;
        ConstraintRecord* hinge = hingedBall(&ball);
        ASSERT_NE(nullptr, hinge);
        if (limited) Physics_SetHingeLimits(hinge, -0.3f, 0.3f);
        Physics_AddConstraint(world, hinge, 0);
        // The lowest angle is kept because the final one depends on where in the swing the loop
        // stops. It also survives the jump from -pi to pi, should the ball pass level on the far
        // side.
        f32 lowest = 0.0f;
        f32 angle = 0.0f;
        for (int i = 0; i < 100; ++i) {
            Physics_StepWorld(world, kFrame);
            f32 radius = 0.0f;
            f32 z = 0.0f;
            angle = angleOf(ball, &radius, &z);
            lowest = std::fmin(lowest, angle);
            // The ball stays on its circle about the pivot, in its plane.
            ASSERT_NEAR(1.0f, radius, 0.05f);
            ASSERT_NEAR(0.0f, z, 0.02f);
        }
        if (limited) {
            // The limit gives a little as it stops the swing, then holds the
            // ball at rest against it.
            EXPECT_GT(lowest, -0.5f);
            EXPECT_NEAR(-0.3f, angle, 0.03f);
        } else {
            // Let go level with the pivot and with nothing to slow it, a ball would climb back to
            // that height at -pi, about -3.14. Reaching -3 shows the hinge takes little energy out
            // of the swing.
            EXPECT_LT(lowest, -3.0f);  // down past the bottom and up the far side
        }
        Physics_DestroyConstraint(world, hinge);
        Physics_DestroyBody(world, ball);
        // Destroying the hinge must free its pool entry, otherwise the second round would start
        // with one taken.
        EXPECT_EQ(0u, BlockPool_Count(world->constraints));
    }
}

TEST_F(ConstraintTest, EveryKindIsMadeAndDestroyedWithItsBodiesInEitherOrder) {
    // Covers each kind in both orders of destruction. With the bodies gone first, the world must
    // still step, and the constraints are cleared all at once. With the constraint gone first, the
    // bodies must carry on without it. The step after each removal would run into anything still
    // pointing at a destroyed object.
    for (u32 kind = 0; kind < CONSTRAINT_KIND_COUNT; ++kind) {
        for (bool bodiesFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << (bodiesFirst ? ", bodies first" : ""));
            PhysicsBody* a = addBall(0, 3, 0);
            PhysicsBody* b = addBall(1, 3, 0);
            ConstraintRecord* record = Physics_CreateConstraint(world, a, b, kind);
            ASSERT_NE(nullptr, record);
            EXPECT_EQ(kind, record->kind);
            Physics_AddConstraint(world, record, 0);
            // Both setters are called on every kind, so each must accept them even where it has no
            // such setting.
            Physics_SetConstraintStrength(record, 0.5f);
            Physics_SetConstraintDamping(record, 0.5f);
            run(0.1f);
            if (bodiesFirst) {
                Physics_DestroyBody(world, a);
                Physics_DestroyBody(world, b);
                run(0.1f);
                Physics_RemoveAllConstraints(world);
            } else {
                Physics_DestroyConstraint(world, record);
                run(0.1f);
                Physics_DestroyBody(world, a);
                Physics_DestroyBody(world, b);
            }
            EXPECT_EQ(0u, BlockPool_Count(world->constraints));
            EXPECT_EQ(0u, BlockPool_Count(world->bodies));
            run(0.1f);
        }
    }
    // Constraints still held at the end go with the world.
    PhysicsBody* a = addBall(0, 3, 0);
    // These four kinds can be made with one body. They are left in place on purpose, so that the
    // fixture's teardown destroys a world that still holds constraints.
    for (u32 kind : {0u, 1u, 2u, 7u}) Physics_AddConstraint(world, Physics_CreateConstraint(world, a, nullptr, kind), 0);
    EXPECT_EQ(4u, BlockPool_Count(world->constraints));
}

TEST_F(ConstraintTest, KindsThatCannotBeMadeGiveNullAndLeaveThePoolEmpty) {
    PhysicsBody* a = addBall(0, 3, 0);
    // The count is the first kind out of range, and 0xFFFFFFFF would pass a signed comparison as
    // -1.
    EXPECT_EQ(nullptr, Physics_CreateConstraint(world, a, nullptr, CONSTRAINT_KIND_COUNT));
    EXPECT_EQ(nullptr, Physics_CreateConstraint(world, a, nullptr, 0xFFFFFFFFu));
    // The suspension needs both its bodies.
    EXPECT_EQ(nullptr, Physics_CreateConstraint(world, a, nullptr, CONSTRAINT_SUSPENSION));
    // The first body is required, even for a hinge, which can do without the second.
    EXPECT_EQ(nullptr, Physics_CreateConstraint(world, nullptr, a, CONSTRAINT_HINGE));
    // A refused request must not keep the pool entry it may have taken.
    EXPECT_EQ(0u, BlockPool_Count(world->constraints));
}

// Each setter is meant for certain kinds. The test calls them on matching and on other kinds, then
// reads the joint or action to see what changed.
TEST_F(ConstraintTest, SettingsReachOnlyTheKindsTheyAreFor) {
    PhysicsBody* a = addBall(0, 3, 0);
    PhysicsBody* b = addBall(1, 3, 0);
    ConstraintRecord* hinge = Physics_CreateConstraint(world, a, nullptr, CONSTRAINT_HINGE);
    ConstraintRecord* pivot = Physics_CreateConstraint(world, a, b, CONSTRAINT_PIVOT);
    ConstraintRecord* dashpot = Physics_CreateConstraint(world, a, b, CONSTRAINT_DASHPOT);
    ConstraintRecord* suspension = Physics_CreateConstraint(world, a, b, CONSTRAINT_SUSPENSION);
    ConstraintRecord* orientation = Physics_CreateConstraint(world, a, nullptr, CONSTRAINT_ORIENTATION);
    for (ConstraintRecord* record : {hinge, pivot, dashpot, suspension, orientation}) {
        ASSERT_NE(nullptr, record);
        Physics_AddConstraint(world, record, 0);
    }
    auto* hingeJoint = static_cast<HingeJoint*>(hinge->object);
    auto* pivotJoint = static_cast<PivotJoint*>(pivot->object);
    // Taken as copies, so that they keep the old values for comparison after the setters run.
    const Vector4 hingePivot = hingeJoint->pivotA;
    const Vector4 pivotA = pivotJoint->pivotA;

    const f32 point[3] = {5, 5, 5};
    // Three mismatched calls: a pivot setter on a hinge, then hinge limits and a hinge motor on a
    // pivot joint. The hinge's pivot must not move.
    Physics_SetPivot(hinge, point);
    Physics_SetHingeLimits(pivot, -1.0f, 1.0f);
    Physics_SetHingeMotor(pivot, 2.0f);
    EXPECT_EQ(hingePivot.x, hingeJoint->pivotA.x);
    EXPECT_EQ(hingePivot.y, hingeJoint->pivotA.y);
    Physics_SetPivot(pivot, point);
    EXPECT_NE(pivotA.y, pivotJoint->pivotA.y);

    Physics_SetHingeLimits(hinge, -1.0f, 0.5f);
    EXPECT_EQ(1, hingeJoint->limit.limitEnabled);
    EXPECT_EQ(-1.0f, hingeJoint->limit.lowerLimit);
    EXPECT_EQ(0.5f, hingeJoint->limit.upperLimit);
    Physics_SetHingeMotor(hinge, 3.0f);
    EXPECT_EQ(1, hingeJoint->limit.motorEnabled);
    EXPECT_EQ(3.0f, hingeJoint->limit.motorMaxTorque);
    // Both zero and NaN turn the motor off. NaN fails every ordered comparison, so a test for
    // "zero or less" alone would let it through as a torque. The motor is switched on first in
    // each round, so that the switching off can be seen.
    for (f32 off : {0.0f, std::nanf("")}) {
        Physics_SetHingeMotor(hinge, 3.0f);
        Physics_SetHingeMotor(hinge, off);
        EXPECT_EQ(0, hingeJoint->limit.motorEnabled);
    }

    Physics_SetConstraintStrength(hinge, 0.25f);
    Physics_SetConstraintDamping(hinge, 0.75f);
    // On a hinge, strength lands in tau and damping in the field of that name.
    EXPECT_EQ(0.25f, hingeJoint->tau);
    EXPECT_EQ(0.75f, hingeJoint->damping);
    Physics_SetConstraintStrength(dashpot, 4.0f);
    Physics_SetConstraintDamping(dashpot, 9.0f);
    EXPECT_EQ(4.0f, static_cast<DashpotAction*>(dashpot->object)->strength);
    // The 9.0 does not reach a dashpot, whose damping reads 0.1.
    EXPECT_EQ(0.1f, static_cast<DashpotAction*>(dashpot->object)->damping);
    auto* spring = static_cast<SuspensionDashpotAction*>(suspension->object);
    const f32 stiffness = spring->stiffness;
    Physics_SetConstraintStrength(suspension, 8.0f);
    EXPECT_EQ(8.0f, spring->strength);
    // A suspension's stiffness depends on its strength, so setting the strength must change both.
    EXPECT_NE(stiffness, spring->stiffness);
    Physics_SetConstraintStrength(orientation, 6.0f);
    EXPECT_EQ(6.0f, static_cast<PointDashpotAction*>(orientation->object)->strength);
    // The world is stepped with all five constraints and their extreme settings before they are
    // cleared.
    run(0.2f);
    Physics_RemoveAllConstraints(world);
    EXPECT_EQ(0u, BlockPool_Count(world->constraints));
}

TEST_F(ConstraintTest, ADashpotPullsItsTwoBodiesTogether) {
    PhysicsBody* a = addBall(-1, 5, 0);
    PhysicsBody* b = addBall(1, 5, 0);
    Physics_AddConstraint(world, Physics_CreateConstraint(world, a, b, CONSTRAINT_DASHPOT), 0);
    run(0.3f);
    f32 pa[3];
    f32 pb[3];
    Physics_GetPosition(a, pa);
    Physics_GetPosition(b, pb);
    // The balls start 2 apart along x, so the dashpot has to close at least a quarter of the gap
    // within 0.3 seconds.
    EXPECT_LT(pb[0] - pa[0], 1.5f);
}

}  // namespace
