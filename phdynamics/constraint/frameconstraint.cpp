/*
 * Holds the origins of two frames together and limits their relative rotation about three axes
 * halfway between them. Setup splits that rotation into three angles with one row each, applies
 * the limit impulses, then gives the origin rows their first impulse. A solve pass measures the
 * velocities again but keeps the axes and angles from setup.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "phbase/math/matrix3.h"
#include "phbase/math/quaternion.h"
#include "phdynamics/constraint/densematrix.h"
#include "phdynamics/constraint/jointconstraints.h"
#include "phdynamics/world/rigidbody.h"

struct FrameConstraint::Data {
    // One row about each axis of the middle frame, with the relative angle
    // about it.
    RowSet<1> turn[3];
    f32 angle[3];
    RowSet<3> origin;
};

FrameConstraint::FrameConstraint(ConstraintSolver* solver, const Descriptor& d, RigidBody* a, RigidBody* b)
    : JointConstraint(solver, d, a, b, constraintDataSize(sizeof(Data))) {}

i32 FrameConstraint::dataSize() const { return constraintDataSize(sizeof(Data)); }

// An angle predicted past its limit gets the impulse that brings it back.
void FrameConstraint::limitAngles(const SolverStepInfo& step, Data& d, f32 tauFactor) {
    for (int i = 0; i < 3; ++i) {
        RowSet<1>& row = d.turn[i];
        const f32 mass = row.massMatrix[0];
        // A mass of 0 would divide by zero below; the negated test also skips a NaN.
        if (!(mass > 0.0f) || !std::isfinite(mass)) continue;
        // The row's velocity is A's turn relative to B, so the angle falls as it grows.
        const f32 predicted = d.angle[i] - step.dt * row.velocity[0];
        const f32 lo = parameters.limits[i][0], hi = parameters.limits[i][1];
        const f32 beyond = predicted < lo ? predicted - lo : predicted > hi ? predicted - hi : 0.0f;
        if (beyond == 0.0f) continue;
        // With limits of -0.5 and 0.5, angle 0.45, dt 0.02 and velocity -5, predicted is 0.55 and
        // beyond 0.05. At full tau lambda is 2.5 / mass, which halves the velocity and brings the
        // prediction to 0.5.
        const f32 lambda = step.invDt * parameters.tau * beyond * tauFactor / mass;
        row.apply(bodyA, bodyB, &lambda);
    }
}

i32 FrameConstraint::setup(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) {
    Data* d = ::new (data) Data;
    Transform worldA, worldB;
    bodyA->transform.mul(worldA, parameters.frameA);
    bodyB->transform.mul(worldB, parameters.frameB);
    Matrix3 rotationA, rotationB, relative;
    worldA.getRotation(rotationA);
    worldB.getRotation(rotationB);
    transposedProduct(relative, rotationA, rotationB);
    Quaternion q;
    q.setFromMatrix3(relative);
    // The shorter way round.
    if (q.w < 0.0f) q = Quaternion(-q.w, -q.x, -q.y, -q.z);
    const f32 components[3] = {q.x, q.y, q.z};
    // Halfway from the identity to q.
    Quaternion half(1.0f + q.w, q.x, q.y, q.z);
    // w is not negative by now, so the length is at least 1 and can be divided by.
    half.normalize();
    Matrix3 halfRotation, middle;
    halfRotation.setFromQuaternion(half);
    rotationA.mul(middle, halfRotation);
    // The half rotation shares q's axis, so q's components are the same in the middle frame as in
    // A's. A turn of 0.6 about x has q.x = sin(0.3), and twice its arcsine gives 0.6 back.
    for (int i = 0; i < 3; ++i) {
        // Rounding can put a component past 1.
        d->angle[i] = 2.0f * std::asin(std::clamp(components[i], -1.0f, 1.0f));
        d->turn[i].clear();
        d->turn[i].addAngularRowPair(middle.col[i]);
        d->turn[i].accumulate(bodyA, bodyB);
    }
    limitAngles(step, *d, tauFactor);

    const Vector4 pA = worldA.getTranslation(), pB = worldB.getTranslation();
    d->origin.clear();
    d->origin.addPointRows(*bodyA, pA, *bodyB, pB);
    firstImpulse(d->origin, step, tauFactor, dampingFactor);
    return dataSize();
}

void FrameConstraint::solve(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) {
    Data* d = static_cast<Data*>(data);
    for (RowSet<1>& row : d->turn) row.measureVelocity(bodyA, bodyB);
    limitAngles(step, *d, tauFactor);
    nextImpulse(d->origin, step, tauFactor, dampingFactor);
}
