/*
 * Pulls two anchors together with an impulse weakened along an axis fixed in A. The coefficients
 * must be derived before the first step, which the constructor does, and both bodies are held
 * awake until the action ends or one of them is removed.
 */
#include "phdynamics/dashpot/suspensiondashpotaction.h"

#include "phbase/debugutil/timerscope.h"
#include "phdynamics/world/bodyimpulse.h"
#include "phdynamics/world/subspace.h"

SuspensionDashpotAction::SuspensionDashpotAction(RigidBody* bodyA, const Vector4& pivotA, RigidBody* bodyB,
                                                 const Vector4& pivotB, const Vector4& axis)
    : BodyPairAction(bodyA, bodyB), pivotA(pivotA), pivotB(pivotB), axis(axis) {
    updateCoefficients();
    bodyA->keepAwake(true);
    bodyB->keepAwake(true);
}

// The bodies' keep-awake holds end with the action, so that they may sleep
// again once it is gone.
SuspensionDashpotAction::~SuspensionDashpotAction() { letBodiesSleep(); }

int SuspensionDashpotAction::childEvent(PhysicsObject* child, u32 listIndex, int event) {
    // The holds are released before the base call, which makes the action forget both bodies and
    // so lose its way to the survivor.
    if (event == PHYSICS_EVENT_REMOVED) letBodiesSleep();
    return BodyPairAction::childEvent(child, listIndex, event);
}

// The null tests let the destructor run after a removal has already cleared the bodies.
void SuspensionDashpotAction::letBodiesSleep() {
    if (bodyA) bodyA->keepAwake(false);
    if (bodyB) bodyB->keepAwake(false);
}

void SuspensionDashpotAction::updateCoefficients() {
    const f32 len = length(axis);
    if (len != 0.0f) axis *= 1.0f / len;
    // Two bodies of inverse mass 0.01 give 1000000; with the default strength and damping the
    // stiffness is then 1000000 and the damping coefficient 10000.
    massScale = 20000.0f / (bodyB->inverseMass + bodyA->inverseMass);
    stiffness = massScale * strength;
    dampingCoefficient = damping * massScale * 0.1f;
}

void SuspensionDashpotAction::applyAction(Subspace* world, SplitReal time) {
    if (!bodyA || (!bodyA->isActive() && !bodyB->isActive())) return;
    static Monitor* s_timer = nullptr;
    TimerScope timer("Actions/Suspension Dashpots", &s_timer);
    const f32 dt = time.minus(world->getCurrentTime());
    // Each pass applies its share of the step and reads the velocities the pass before it left, so
    // the damper reacts to its own effect. With substeps at 0 the loop and its division are
    // skipped.
    for (i32 pass = 0; pass < substeps; ++pass) {
        const f32 h = dt / static_cast<f32>(substeps);
        Vector4 pA, pB, a;
        bodyA->transform.transformPoint(pA, pivotA);
        bodyB->transform.transformPoint(pB, pivotB);
        Vector4 impulse = (pA - pB) * (h * stiffness) + (bodyA->linearVelocity - bodyB->linearVelocity) * (h * dampingCoefficient);
        bodyA->transform.rotateVector(a, axis);
        // Takes away all but axialFactor of the part along the axis: at 0.1, an axial 10 loses 9
        // and keeps 1. This holds only for an axis of unit length, so updateCoefficients must
        // follow a change of axis.
        impulse -= a * (dot(impulse, a) * (1.0f - axialFactor));
        if (isMovable(*bodyA)) applyImpulseAt(*bodyA, -impulse, pA);
        if (isMovable(*bodyB)) applyImpulseAt(*bodyB, impulse, pB);
    }
}
