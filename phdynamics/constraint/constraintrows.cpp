/*
 * Turns constraint rows into impulses on two bodies. Each body adds its share to a common mass
 * matrix and velocity vector, the matrix is inverted, and the right-hand side built from error and
 * velocity yields impulses that change the bodies' velocities at once. The order is rows,
 * accumulation, inversion, then solving. Solving reads the stored velocities, so they must be
 * measured again before a further pass.
 */
#include "phdynamics/constraint/constraintrows.h"

#include "phdynamics/constraint/densematrix.h"
#include "phdynamics/world/bodyimpulse.h"
#include "phdynamics/world/rigidbody.h"

namespace ConstraintRows {

ConstraintRow makeRow(const RigidBody& body, const Vector4& anchor, const Vector4& direction, f32 sign, i32 index) {
    ConstraintRow row;
    row.linear = direction * sign;
    // Built from the signed direction, so the angular part carries the same sign.
    row.angular = cross(anchor - body.position, row.linear);
    row.index = index;
    return row;
}

void accumulateBody(const RigidBody& body, const RowSide& side, f32* massMatrix, i32 stride, f32* velocity) {
    if (!isMovable(body)) return;
    const f32 invMass = body.inverseMass;
    for (i32 i = 0; i < side.count; ++i) {
        const ConstraintRow& row = side.rows[i];
        const Vector4 scratch = body.inverseInertiaWorld.transform(row.angular);
        side.scratch[i] = scratch;
        // Added rather than assigned: with opposite signs on the two bodies, the sum is their
        // relative velocity along the row.
        velocity[row.index] += dot(row.linear, body.linearVelocity) + dot(row.angular, body.angularVelocity);
        // K is symmetric, so each pair of rows is computed once and written to both mirrored
        // places; the diagonal follows separately.
        for (i32 j = 0; j < i; ++j) {
            const ConstraintRow& earlier = side.rows[j];
            const f32 k = dot(row.linear, earlier.linear) * invMass + dot(earlier.angular, scratch);
            massMatrix[row.index * stride + earlier.index] += k;
            massMatrix[earlier.index * stride + row.index] += k;
        }
        massMatrix[row.index * stride + row.index] += lengthSquared(row.linear) * invMass + dot(row.angular, scratch);
    }
}

void applyImpulses(RigidBody& body, const RowSide& side, const f32* impulses) {
    if (!isMovable(body)) return;
    for (i32 i = 0; i < side.count; ++i) {
        const ConstraintRow& row = side.rows[i];
        const f32 impulse = impulses[row.index];
        body.angularVelocity += body.inverseInertiaWorld.transform(row.angular) * impulse;
        // With inverse mass 0.5, an impulse of 4 along a unit row changes the velocity by 2.
        body.linearVelocity += row.linear * (impulse * body.inverseMass);
    }
}

void rowVelocity(const RigidBody& body, const RowSide& side, f32* out) {
    if (!isMovable(body)) return;
    for (i32 i = 0; i < side.count; ++i) {
        const ConstraintRow& row = side.rows[i];
        out[row.index] += dot(row.linear, body.linearVelocity) + dot(row.angular, body.angularVelocity);
    }
}

}  // namespace ConstraintRows

template <int N>
bool RowSet<N>::invertMassMatrix() {
    // Works on a copy because the larger inversions run in place and massMatrix should stay
    // intact. The stride remains N even when fewer rows are in use.
    for (i32 i = 0; i < N * N; ++i) inverse[i] = massMatrix[i];
    int refused;
    if (rowCount == 2)
        refused = DenseMatrix::invert2x2(massMatrix, kStride, inverse, kStride, 0.0f);
    else if (rowCount == 3)
        refused = DenseMatrix::invert3x3(inverse, kStride, 0.0f);
    else
        refused = DenseMatrix::invert(inverse, rowCount, kStride);
    solvable = refused == 0;
    return solvable;
}

template <int N>
void RowSet<N>::solveImpulses(RigidBody* bodyA, RigidBody* bodyB, f32 invDt, f32 tau, f32 damping) {
    // Leaves the impulse array unwritten, so it may still hold earlier values.
    if (!solvable) return;
    f32 rhs[N];
    // With invDt 60, tau 1, error 0.01, damping 1 and velocity 0.2, the right-hand side is 0.6 -
    // 0.2 = 0.4.
    for (i32 i = 0; i < rowCount; ++i) rhs[i] = invDt * tau * error[i] - damping * velocity[i];
    DenseMatrix::multiply(inverse, rowCount, kStride, rhs, impulse);
    apply(bodyA, bodyB, impulse);
}

// The member templates are defined in this source file, so a set of another size needs its own
// line here and in the header.
template struct RowSet<1>;
template struct RowSet<2>;
template struct RowSet<3>;
template struct RowSet<4>;
template struct RowSet<5>;
