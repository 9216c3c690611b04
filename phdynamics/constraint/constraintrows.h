#pragma once
// Constraint rows: one scalar velocity condition on two bodies, written as a
// row record per body side. A row set forms the rows' effective-mass matrix
// K and their velocities u, inverts K once a step, and turns a right-hand
// side into one impulse per row:
//   rhs = (invDt x tau x tauFactor) x error - (damping x dampingFactor) x u,
//   impulses = K^-1 rhs.
// Rows on an immovable body add nothing to K and take no impulse.
#include "base/types.h"
#include "phbase/math/vector4.h"

class RigidBody;

struct ConstraintRow {
    // The row's direction for the body's linear velocity, sign included.
    Vector4 linear;
    // cross(anchor - the body's centre of mass, linear).
    Vector4 angular;
    i32 reserved = 0;
    // The row's number within its set.
    i32 index = 0;
};

// The rows of one body side, with a scratch vector per row (the world
// inverse inertia times the row's angular part).
struct RowSide {
    ConstraintRow* rows;
    Vector4* scratch;
    i32 count;
};

namespace ConstraintRows {

ConstraintRow makeRow(const RigidBody& body, const Vector4& anchor, const Vector4& direction, f32 sign, i32 index);
// Adds the body's share to K (row stride given) and to velocity[index].
void accumulateBody(const RigidBody& body, const RowSide& side, f32* massMatrix, i32 stride, f32* velocity);
// Applies impulses[index] along every row of the side.
void applyImpulses(RigidBody& body, const RowSide& side, const f32* impulses);
// Adds the side's row velocities to out[index]; the caller clears out.
void rowVelocity(const RigidBody& body, const RowSide& side, f32* out);

}  // namespace ConstraintRows

// Up to N rows on body A (side a) and body B (side b). Either body may be
// null, for rows against the immovable ground.
template <int N>
struct RowSet {
    static constexpr i32 kStride = N;

    struct Side {
        ConstraintRow rows[N];
        Vector4 scratch[N];
        i32 count = 0;
        RowSide view() { return {rows, scratch, count}; }
    };

    Side a;
    Side b;
    i32 rowCount = 0;
    f32 massMatrix[N * N];
    f32 inverse[N * N];
    f32 velocity[N];
    f32 impulse[N];
    f32 error[N];
    // False when K was refused: the set applies no impulse this step.
    bool solvable = false;

    void clear() {
        a.count = b.count = 0;
        rowCount = 0;
    }
    // A row on A alone (a one-sided row, for example against the ground).
    void addRow(const RigidBody& body, const Vector4& anchor, const Vector4& direction, f32 sign) {
        a.rows[a.count++] = ConstraintRows::makeRow(body, anchor, direction, sign, rowCount++);
    }
    // One row: +direction on A at anchorA and -direction on B at anchorB.
    void addRowPair(const RigidBody& bodyA, const Vector4& anchorA, const RigidBody& bodyB, const Vector4& anchorB,
                    const Vector4& direction) {
        a.rows[a.count++] = ConstraintRows::makeRow(bodyA, anchorA, direction, 1.0f, rowCount);
        b.rows[b.count++] = ConstraintRows::makeRow(bodyB, anchorB, direction, -1.0f, rowCount);
        ++rowCount;
    }
    // One angular row: +axis on A's rotation and -axis on B's.
    void addAngularRowPair(const Vector4& axis) {
        a.rows[a.count++] = {kZeroVector, axis, 0, rowCount};
        b.rows[b.count++] = {kZeroVector, -axis, 0, rowCount};
        ++rowCount;
    }
    // Three rows along the world axes holding anchorB on anchorA, with
    // their errors.
    void addPointRows(const RigidBody& bodyA, const Vector4& anchorA, const RigidBody& bodyB,
                      const Vector4& anchorB) {
        const Vector4 axes[3] = {Vector4(1, 0, 0), Vector4(0, 1, 0), Vector4(0, 0, 1)};
        for (int k = 0; k < 3; ++k) {
            error[rowCount] = anchorB[k] - anchorA[k];
            addRowPair(bodyA, anchorA, bodyB, anchorB, axes[k]);
        }
    }
    // K and u from the bodies' present state.
    void accumulate(const RigidBody* bodyA, const RigidBody* bodyB) {
        for (f32& k : massMatrix) k = 0.0f;
        for (f32& u : velocity) u = 0.0f;
        if (bodyA) ConstraintRows::accumulateBody(*bodyA, a.view(), massMatrix, kStride, velocity);
        if (bodyB) ConstraintRows::accumulateBody(*bodyB, b.view(), massMatrix, kStride, velocity);
    }
    // u again, from the bodies' present velocities.
    void measureVelocity(const RigidBody* bodyA, const RigidBody* bodyB) {
        for (f32& u : velocity) u = 0.0f;
        if (bodyA) ConstraintRows::rowVelocity(*bodyA, a.view(), velocity);
        if (bodyB) ConstraintRows::rowVelocity(*bodyB, b.view(), velocity);
    }
    void apply(RigidBody* bodyA, RigidBody* bodyB, const f32* impulses) {
        if (bodyA) ConstraintRows::applyImpulses(*bodyA, a.view(), impulses);
        if (bodyB) ConstraintRows::applyImpulses(*bodyB, b.view(), impulses);
    }
    // inverse = K^-1 over the rows in use; sets solvable.
    bool invertMassMatrix();
    // One impulse per row from the stored error and the present u.
    void solveImpulses(RigidBody* bodyA, RigidBody* bodyB, f32 invDt, f32 tau, f32 damping);
};

extern template struct RowSet<1>;
extern template struct RowSet<2>;
extern template struct RowSet<3>;
extern template struct RowSet<4>;
extern template struct RowSet<5>;
