#pragma once
// The five constraint types the joints create. Each builds its rows from
// the present body transforms at setup (applying the first impulse), keeps
// them with its position errors in its block of the solver's buffer, and
// applies one more impulse per solve pass. Vectors of the descriptors are in
// each body's local frame.
#include "phbase/math/transform.h"
#include "phbase/math/vector4.h"
#include "phdynamics/constraint/constraint.h"
#include "phdynamics/constraint/constraintrows.h"
#include "phdynamics/constraint/jointlimit.h"

struct DistanceDescriptor {
    f32 length = 1.0f;
    f32 tau = 1.0f;
    f32 damping = 1.0f;
    Vector4 pivotA, pivotB;
};

struct BallSocketDescriptor {
    f32 tau = 1.0f;
    f32 damping = 1.0f;
    Vector4 pivotA, pivotB;
};

struct HingeDescriptor {
    f32 tau = 1.0f;
    f32 damping = 1.0f;
    JointLimit limit;
    Vector4 pivotA, axisA, pivotB, axisB, perpA, perpB;
};

struct DualLimitDescriptor {
    f32 tau = 1.0f;
    f32 damping = 1.0f;
    // Along axis 1 (a distance) and about axis 2 (an angle).
    JointLimit limits[2];
    Vector4 pivotA, pivotB, axis1A, axis1B, axis2A, axis2B;
};

struct FrameDescriptor {
    Transform frameA = kIdentityTransform;
    Transform frameB = kIdentityTransform;
    f32 damping = 1.0f;
    f32 tau = 1.0f;
    // Per axis of the middle frame: the smallest and largest angle.
    f32 limits[3][2] = {};
};

// A constraint made from a joint's descriptor, with the steps its types
// share: the first impulse of a step from rows whose errors are set, and
// one more from the same rows.
template <class D>
class JointConstraint : public Constraint {
public:
    using Descriptor = D;
    JointConstraint(ConstraintSolver* solver, const D& d, RigidBody* a, RigidBody* b, i32 dataSize)
        : Constraint(solver, a, b, 256, dataSize), parameters(d) {}
    void update(const D& d) { parameters = d; }
    D parameters;

protected:
    template <int N>
    void firstImpulse(RowSet<N>& rows, const SolverStepInfo& step, f32 tauFactor, f32 dampingFactor) {
        rows.accumulate(bodyA, bodyB);
        rows.invertMassMatrix();
        rows.solveImpulses(bodyA, bodyB, step.invDt, parameters.tau * tauFactor, parameters.damping * dampingFactor);
    }
    template <int N>
    void nextImpulse(RowSet<N>& rows, const SolverStepInfo& step, f32 tauFactor, f32 dampingFactor) {
        rows.measureVelocity(bodyA, bodyB);
        rows.solveImpulses(bodyA, bodyB, step.invDt, parameters.tau * tauFactor, parameters.damping * dampingFactor);
    }
};

// Keeps the pivots `length` apart along the line between them. Pivots that
// coincide give no direction and so no impulse.
class DistanceConstraint : public JointConstraint<DistanceDescriptor> {
public:
    DistanceConstraint(ConstraintSolver* solver, const Descriptor& d, RigidBody* a, RigidBody* b);
    i32 dataSize() const override;
    i32 setup(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) override;
    void solve(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) override;
};

// Holds the pivots together along the three world axes.
class BallSocketConstraint : public JointConstraint<BallSocketDescriptor> {
public:
    BallSocketConstraint(ConstraintSolver* solver, const Descriptor& d, RigidBody* a, RigidBody* b);
    i32 dataSize() const override;
    i32 setup(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) override;
    void solve(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) override;
};

// Holds the pivots together and the axes aligned, leaving the rotation about
// the axis free within the limit; the motor turns it. The hinge angle is
// that of B's perpendicular about A's axis, from A's perpendicular.
class HingeConstraint : public JointConstraint<HingeDescriptor> {
public:
    HingeConstraint(ConstraintSolver* solver, const Descriptor& d, RigidBody* a, RigidBody* b);
    i32 dataSize() const override;
    i32 setup(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) override;
    void solve(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) override;
    // The hinge angle the present transforms give.
    f32 getAngle() const;
    // The angle the motor drives toward.
    f32 motorAngle = 0.0f;
};

// Lets B slide along axis 1 and turn about axis 2 of A, and holds the rest:
// the pivots together across axis 1, the second axes aligned. Each freedom
// has its own limit and motor.
class DualLimitConstraint : public JointConstraint<DualLimitDescriptor> {
public:
    DualLimitConstraint(ConstraintSolver* solver, const Descriptor& d, RigidBody* a, RigidBody* b);
    i32 dataSize() const override;
    i32 setup(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) override;
    void solve(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) override;
    f32 motorTargets[2] = {0.0f, 0.0f};
};

// Holds the origins of two frames together and their relative rotation
// within the angle limits about each axis of the frame halfway between
// them; all limits at 0 hold the frames rigidly.
class FrameConstraint : public JointConstraint<FrameDescriptor> {
public:
    FrameConstraint(ConstraintSolver* solver, const Descriptor& d, RigidBody* a, RigidBody* b);
    i32 dataSize() const override;
    i32 setup(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) override;
    void solve(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) override;

private:
    struct Data;
    void limitAngles(const SolverStepInfo& step, Data& d, f32 tauFactor);
};
