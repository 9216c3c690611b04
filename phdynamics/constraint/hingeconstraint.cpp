#include <cmath>
#include <new>

#include "phdynamics/constraint/jointconstraints.h"
#include "phdynamics/world/rigidbody.h"

namespace {

struct HingeData {
    RowSet<5> rows;
};

// The world directions of the hinge: A's axis a and perpendiculars p and
// q = a x p, B's axis b and perpendicular r.
struct HingeFrame {
    Vector4 a, p, q, b, r;
    f32 angle() const { return std::atan2(dot(r, q), dot(r, p)); }
};

HingeFrame frameOf(const HingeDescriptor& d, const RigidBody& bodyA, const RigidBody& bodyB) {
    HingeFrame f;
    bodyA.transform.rotateVector(f.a, d.axisA);
    bodyA.transform.rotateVector(f.p, d.perpA);
    f.q = cross(f.a, f.p);
    bodyB.transform.rotateVector(f.b, d.axisB);
    bodyB.transform.rotateVector(f.r, d.perpB);
    return f;
}

}  // namespace

HingeConstraint::HingeConstraint(ConstraintSolver* solver, const Descriptor& d, RigidBody* a, RigidBody* b)
    : JointConstraint(solver, d, a, b, constraintDataSize(sizeof(HingeData))) {}

i32 HingeConstraint::dataSize() const { return constraintDataSize(sizeof(HingeData)); }

f32 HingeConstraint::getAngle() const { return frameOf(parameters, *bodyA, *bodyB).angle(); }

i32 HingeConstraint::setup(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) {
    HingeData* d = ::new (data) HingeData;
    const HingeFrame f = frameOf(parameters, *bodyA, *bodyB);

    // The limit and motor row turns B about a against A, so its velocity is
    // the rate of the hinge angle.
    RowSet<1> turn;
    turn.clear();
    turn.addAngularRowPair(-f.a);
    turn.accumulate(bodyA, bodyB);
    JointLimits::apply(parameters.limit, turn, bodyA, bodyB, step, f.angle(), true, motorAngle, tauFactor,
                       dampingFactor);

    Vector4 pA, pB;
    bodyA->transform.transformPoint(pA, parameters.pivotA);
    bodyB->transform.transformPoint(pB, parameters.pivotB);
    d->rows.clear();
    d->rows.addPointRows(*bodyA, pA, *bodyB, pB);
    d->rows.addAngularRowPair(f.p);
    d->rows.addAngularRowPair(f.q);
    // B's axis tipped toward q or p; signed so that the rows turn it back.
    d->rows.error[3] = -dot(f.q, f.b);
    d->rows.error[4] = dot(f.p, f.b);
    firstImpulse(d->rows, step, tauFactor, dampingFactor);
    return dataSize();
}

void HingeConstraint::solve(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) {
    HingeData* d = static_cast<HingeData*>(data);
    nextImpulse(d->rows, step, tauFactor, dampingFactor);
}
