/*
 * Packs each joint's fields into its constraint type's descriptor and passes that to buildAs. The
 * world-space setters convert their arguments into each body's local frame, store them in the same
 * fields and refresh last, because the descriptor is filled from those fields.
 */
#include "phdynamics/constraint/joints.h"

#include <algorithm>
#include <cmath>

#include "phdynamics/constraint/jointconstraints.h"
#include "phdynamics/world/rigidbody.h"

Constraint* PivotLengthJoint::build(ConstraintSolver* solver) {
    // The braces match values to the descriptor by position, so a change to the descriptor's order
    // must be repeated here.
    return buildAs<DistanceConstraint>(solver, {length, tau, damping, pivotA, pivotB});
}

Constraint* PivotJoint::build(ConstraintSolver* solver) {
    return buildAs<BallSocketConstraint>(solver, {tau, damping, pivotA, pivotB});
}

Constraint* PivotJoint::setWorldPivot(const Vector4& point) {
    const BodyPair bodies = getBodies();
    Transform inverse;
    bodies.a->transform.getInverse(inverse).transformPoint(pivotA, point);
    bodies.b->transform.getInverse(inverse).transformPoint(pivotB, point);
    return refresh();
}

Constraint* HingeJoint::build(ConstraintSolver* solver) {
    return buildAs<HingeConstraint>(solver, {tau, damping, limit, pivotA, axisA, pivotB, axisB, perpA, perpB});
}

void HingeJoint::setWorldPivotAndAxis(const Vector4& point, const Vector4& axis) {
    // Crossing with X would vanish for an axis along X, so an axis with a large x is crossed with
    // Y instead: (1, 0, 0) gives (0, 0, 1).
    Vector4 perp = std::fabs(axis.x) <= 0.57f ? cross(axis, Vector4(1, 0, 0)) : cross(axis, Vector4(0, 1, 0));
    const f32 l = length(perp);
    if (l != 0.0f) perp *= 1.0f / l;
    const BodyPair bodies = getBodies();
    Transform inverse;
    bodies.a->transform.getInverse(inverse);
    inverse.transformPoint(pivotA, point);
    inverse.rotateVector(axisA, axis);
    inverse.rotateVector(perpA, perp);
    // The same variable now holds B's inverse, so A's three conversions have to be finished by
    // here.
    bodies.b->transform.getInverse(inverse);
    inverse.transformPoint(pivotB, point);
    inverse.rotateVector(axisB, axis);
    inverse.rotateVector(perpB, perp);
    refresh();
}

Constraint* DualLimitJoint::build(ConstraintSolver* solver) {
    return buildAs<DualLimitConstraint>(
        solver, {tau, damping, {limits[0], limits[1]}, pivotA, pivotB, axis1A, axis1B, axis2A, axis2B});
}

Constraint* FrameJoint::build(ConstraintSolver* solver) {
    FrameDescriptor d;
    d.frameA = frameA;
    d.frameB = frameB;
    d.damping = damping;
    d.tau = tau;
    // Copies the three pairs as one run of six floats, which relies on both arrays having the same
    // order.
    std::copy_n(&limits[0][0], 6, &d.limits[0][0]);
    return buildAs<FrameConstraint>(solver, d);
}
