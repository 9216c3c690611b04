/*
 * Leaves B one slide and one turn relative to A and holds the other four degrees of freedom. Setup
 * takes the pivots and axes to world space, hands each free direction to JointLimits as a single
 * row, then builds the four held rows and applies their first impulse. Only the held rows are kept
 * in the solver's block, so the solve passes repeat those and leave limits and motors to the next
 * setup.
 */
#include <cmath>
#include <new>

#include "phdynamics/constraint/densematrix.h"
#include "phdynamics/constraint/jointconstraints.h"
#include "phdynamics/world/rigidbody.h"

namespace {

struct DualLimitData {
    RowSet<4> rows;
};

// A vector of length 0 comes back unchanged instead of being divided by 0.
Vector4 normalised(const Vector4& v) {
    const f32 l = length(v);
    return l > 0.0f ? v * (1.0f / l) : v;
}

}  // namespace

DualLimitConstraint::DualLimitConstraint(ConstraintSolver* solver, const Descriptor& d, RigidBody* a,
                                         RigidBody* b)
    : JointConstraint(solver, d, a, b, constraintDataSize(sizeof(DualLimitData))) {}

i32 DualLimitConstraint::dataSize() const { return constraintDataSize(sizeof(DualLimitData)); }

i32 DualLimitConstraint::setup(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) {
    DualLimitData* d = ::new (data) DualLimitData;
    Vector4 pA, pB, slide, turnA, turnB;
    bodyA->transform.transformPoint(pA, parameters.pivotA);
    bodyB->transform.transformPoint(pB, parameters.pivotB);
    bodyA->transform.rotateVector(slide, parameters.axis1A);
    slide = normalised(slide);
    bodyA->transform.rotateVector(turnA, parameters.axis2A);
    bodyB->transform.rotateVector(turnB, parameters.axis2B);
    const Vector4 between = pB - pA;

    // The slide: B's pivot along axis 1 from A's.
    RowSet<1> row;
    row.clear();
    row.addRowPair(*bodyA, pA, *bodyB, pB, -slide);
    row.accumulate(bodyA, bodyB);
    JointLimits::apply(parameters.limits[0], row, bodyA, bodyB, step, dot(between, slide), false, motorTargets[0],
                       tauFactor, dampingFactor);

    // The turn: B's perpendicular of axis 2 about A's axis 2, from A's.
    Vector4 p, r;
    // Each perpendicular is taken in the local frame and then rotated, so it stays fixed to its
    // body. The angle is 0 where the two line up and a quarter turn where r reaches q.
    bodyA->transform.rotateVector(p, perpendicular(parameters.axis2A));
    bodyB->transform.rotateVector(r, perpendicular(parameters.axis2B));
    const Vector4 q = cross(turnA, p);
    row.clear();
    row.addAngularRowPair(-turnA);
    row.accumulate(bodyA, bodyB);
    JointLimits::apply(parameters.limits[1], row, bodyA, bodyB, step, std::atan2(dot(r, q), dot(r, p)), true,
                       motorTargets[1], tauFactor, dampingFactor);

    // Held: the pivots across the slide, and axis 2 of B on A's.
    const Vector4 across1 = perpendicular(slide), across2 = cross(slide, across1);
    const Vector4 tip1 = perpendicular(turnA), tip2 = cross(turnA, tip1);
    d->rows.clear();
    d->rows.addRowPair(*bodyA, pA, *bodyB, pB, across1);
    d->rows.addRowPair(*bodyA, pA, *bodyB, pB, across2);
    d->rows.addAngularRowPair(tip1);
    d->rows.addAngularRowPair(tip2);
    // With slide (1, 0, 0) and between (3, 2, 0), the slide position above is 3, across1 is (0, 0,
    // -1) and across2 is (0, 1, 0), so the errors are 0 and 2.
    d->rows.error[0] = dot(between, across1);
    d->rows.error[1] = dot(between, across2);
    // Tipping B's axis toward tip2 is a negative turn about tip1, and tipping it toward tip1 a
    // positive turn about tip2; hence the crossed indices and the single minus.
    d->rows.error[2] = -dot(tip2, turnB);
    d->rows.error[3] = dot(tip1, turnB);
    firstImpulse(d->rows, step, tauFactor, dampingFactor);
    return dataSize();
}

void DualLimitConstraint::solve(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) {
    DualLimitData* d = static_cast<DualLimitData*>(data);
    nextImpulse(d->rows, step, tauFactor, dampingFactor);
}
