/*
 * Applies one spring-and-damper impulse per call, scaled by the time step, to A and its opposite
 * to B. Sleeping bodies are woken before the impulse is worked out, and the impulse is recorded
 * even for a body that cannot move.
 */
#include "phdynamics/dashpot/dashpotaction.h"

#include "phbase/debugutil/timerscope.h"
#include "phdynamics/world/bodyimpulse.h"
#include "phdynamics/world/subspace.h"

namespace {
// Every velocity the dashpot pushes loses this fraction.
constexpr f32 kVelocityDamping = 0.001f;
}  // namespace

DashpotAction::DashpotAction(RigidBody* bodyA, const Vector4& pivotA, RigidBody* bodyB, const Vector4& pivotB,
                             f32 strength, f32 damping)
    : BodyPairAction(bodyA, bodyB), pivotA(pivotA), pivotB(pivotB), strength(strength), damping(damping) {}

void DashpotAction::applyAction(Subspace* world, SplitReal time) {
    // Cleared before the early returns, so an idle step does not show the previous impulse.
    lastImpulse.setZero();
    if (!bodyA) return;
    // Rests only when both bodies sleep; without a B, a sleeping A is woken.
    if (!bodyA->isActive() && bodyB && !bodyB->isActive()) return;
    static Monitor* s_timer = nullptr;
    TimerScope timer("Actions/Dashpots", &s_timer);
    if (!bodyA->isActive()) bodyA->setActive(true, true);
    if (bodyB && !bodyB->isActive()) bodyB->setActive(true, true);

    const f32 s = time.minus(world->getCurrentTime()) * 151.0f;
    Vector4 pA, pB = pivotB, vB;
    bodyA->transform.transformPoint(pA, pivotA);
    if (bodyB) {
        bodyB->transform.transformPoint(pB, pivotB);
        vB = bodyB->linearVelocity;
    }
    // Damps the bodies' linear velocities, not those of the anchors, so spin adds nothing here.
    // With a step of 0.02, s is 3.02, and anchors 0.1 apart at strength 1 give a spring part of
    // 0.302.
    const Vector4 impulse = (pA - pB) * (s * strength) + (bodyA->linearVelocity - vB) * (s * damping);
    lastImpulse = impulse;
    if (isMovable(*bodyA)) {
        applyImpulseAt(*bodyA, -impulse, pA);
        bodyA->dampVelocities(kVelocityDamping);
    }
    if (bodyB && isMovable(*bodyB)) {
        applyImpulseAt(*bodyB, impulse, pB);
        bodyB->dampVelocities(kVelocityDamping);
    }
}
