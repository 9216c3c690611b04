/*
 * Turns the rotation error into a rotation vector, adds the damped relative spin and applies the
 * result as opposite angular impulses. The constructor leaves bodyB null, so the branches for B
 * run only once that field is set.
 */
#include "phdynamics/dashpot/pointdashpotaction.h"

#include <cmath>

#include "phdynamics/world/bodyimpulse.h"
#include "phdynamics/world/subspace.h"

namespace {

// Rotation vector (axis times angle) of the error rotation; zero for an
// error of 0.001 radians or less.
Vector4 rotationVector(const Quaternion& e) {
    // A quaternion and its negative are the same rotation, so the size of w gives the shorter
    // angle, from 0 to pi.
    const f32 theta = 2.0f * std::acos(e.w <= 0.0f ? -e.w : e.w);
    // Written negated so that NaN, which acos gives when rounding takes w past 1, also ends as
    // zero.
    if (!(std::fabs(theta) > 0.001f)) return kZeroVector;
    f32 divisor = std::sqrt(1.0f - e.w * e.w);
    // The divisor is the sine of half the angle; its sign flips with w to match the shorter way
    // round. For w = -0.866, theta is about 1.047 and the divisor about -0.5.
    if (e.w < 0.0f) divisor = -divisor;
    return Vector4(e.x, e.y, e.z) * (theta / divisor);
}

}  // namespace

PointDashpotAction::PointDashpotAction(RigidBody* body, const Quaternion& targetRotation, f32 strength, f32 damping)
    : BodyPairAction(body, nullptr), targetRotation(targetRotation), strength(strength), damping(damping) {}

void PointDashpotAction::applyAction(Subspace* world, SplitReal time) {
    if (!bodyA) return;
    if (!bodyA->isActive()) {
        // A sleeping A is woken only by an active B; on its own it stays asleep.
        if (!bodyB || !bodyB->isActive()) return;
        bodyA->setActive(true, true);
    }
    if (bodyB && !bodyB->isActive() && isMovable(*bodyB)) bodyB->setActive(true, true);

    const f32 s = time.minus(world->getCurrentTime()) * 200.0f;
    Quaternion error;
    if (bodyB)
        bodyA->rotation.mul(error, Quaternion::product(bodyB->rotation, targetRotation));
    else
        bodyA->rotation.mul(error, targetRotation);
    Vector4 spin = bodyA->angularVelocity;
    if (bodyB) spin -= bodyB->angularVelocity;
    const Vector4 impulse = rotationVector(error) * (s * strength) + spin * (s * damping);
    if (isMovable(*bodyA)) applyAngularImpulse(*bodyA, -impulse);
    if (bodyB && isMovable(*bodyB)) applyAngularImpulse(*bodyB, impulse);
}
