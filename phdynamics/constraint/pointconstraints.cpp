// The distance and ball-socket types: rows on the pivots alone.
#include <new>

#include "phdynamics/constraint/jointconstraints.h"
#include "phdynamics/world/rigidbody.h"

namespace {

// Lives in the memory the caller passes as data: setup constructs it and solve reads it back.
struct DistanceData {
    RowSet<1> rows;
};
struct BallSocketData {
    RowSet<3> rows;
};

// Takes both local pivots to world space with the bodies' current transforms.
void pivots(const RigidBody& a, const Vector4& pivotA, const RigidBody& b, const Vector4& pivotB, Vector4& pA,
            Vector4& pB) {
    a.transform.transformPoint(pA, pivotA);
    b.transform.transformPoint(pB, pivotB);
}

}  // namespace

DistanceConstraint::DistanceConstraint(ConstraintSolver* solver, const Descriptor& d, RigidBody* a, RigidBody* b)
    : JointConstraint(solver, d, a, b, constraintDataSize(sizeof(DistanceData))) {}

i32 DistanceConstraint::dataSize() const { return constraintDataSize(sizeof(DistanceData)); }

// Builds the row along the line from A's pivot to B's, then gives the first impulse. Both exits
// return the same size, so a skipped row still takes its full space in the data.
i32 DistanceConstraint::setup(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) {
    DistanceData* d = ::new (data) DistanceData;
    d->rows.clear();
    // Set before the early return below, so that solve passes over a row that was not built.
    d->rows.solvable = false;
    Vector4 pA, pB;
    pivots(*bodyA, parameters.pivotA, *bodyB, parameters.pivotB, pA, pB);
    const Vector4 between = pB - pA;
    const f32 length = ::length(between);
    // Pivots this close give no usable direction, and the division below would blow up.
    if (length < 1e-6f) return dataSize();
    d->rows.addRowPair(*bodyA, pA, *bodyB, pB, between * (1.0f / length));
    // Positive when stretched, negative when squeezed: pivots 3 apart with a length of 2 give an
    // error of 1.
    d->rows.error[0] = length - parameters.length;
    firstImpulse(d->rows, step, tauFactor, dampingFactor);
    return dataSize();
}

// Works on the row left by setup, which must have run on the same data; the direction is not
// worked out again here.
void DistanceConstraint::solve(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) {
    DistanceData* d = static_cast<DistanceData*>(data);
    if (!d->rows.solvable) return;
    nextImpulse(d->rows, step, tauFactor, dampingFactor);
}

BallSocketConstraint::BallSocketConstraint(ConstraintSolver* solver, const Descriptor& d, RigidBody* a,
                                           RigidBody* b)
    : JointConstraint(solver, d, a, b, constraintDataSize(sizeof(BallSocketData))) {}

i32 BallSocketConstraint::dataSize() const { return constraintDataSize(sizeof(BallSocketData)); }

// Pivots that coincide are this joint's goal, and the three rows need no direction between them,
// so there is no early return as in the distance type.
i32 BallSocketConstraint::setup(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) {
    BallSocketData* d = ::new (data) BallSocketData;
    Vector4 pA, pB;
    pivots(*bodyA, parameters.pivotA, *bodyB, parameters.pivotB, pA, pB);
    d->rows.clear();
    d->rows.addPointRows(*bodyA, pA, *bodyB, pB);
    firstImpulse(d->rows, step, tauFactor, dampingFactor);
    return dataSize();
}

void BallSocketConstraint::solve(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) {
    BallSocketData* d = static_cast<BallSocketData*>(data);
    nextImpulse(d->rows, step, tauFactor, dampingFactor);
}
