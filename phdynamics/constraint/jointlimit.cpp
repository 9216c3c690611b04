/*
 * Solves motor and limit as one scalar impulse: the motor part comes first, the limit part then
 * corrects it for the velocity it would cause, and only their sum reaches the bodies.
 */
#include "phdynamics/constraint/jointlimit.h"

#include <cmath>

namespace JointLimits {

void apply(const JointLimit& limit, RowSet<1>& row, RigidBody* bodyA, RigidBody* bodyB, const SolverStepInfo& step,
           f32 value, bool angular, f32& target, f32 tauFactor, f32 dampingFactor) {
    if (!limit.limitEnabled && !limit.motorEnabled) return;
    const f32 mass = row.massMatrix[0];
    if (!(mass > 0.0f) || !std::isfinite(mass)) return;
    const f32 k = 1.0f / mass, u = row.velocity[0];
    f32 lambda = 0.0f;
    if (limit.motorEnabled) {
        f32 error = target - value;
        target += step.dt * limit.motorSpeed;
        // With value -3 and target 3 the error 6 becomes -0.283 and value becomes 3.283, so the
        // limit below judges the angle on the same turn as the target.
        if (angular && error > 3.1415927f) {
            error -= 6.2831855f;
            value += 6.2831855f;
        } else if (angular && error < -3.1415927f) {
            error += 6.2831855f;
            value -= 6.2831855f;
        }
        lambda = (tauFactor * 0.8f * step.invDt * error - dampingFactor * u) * k;
        const f32 needed = step.invDt * std::fabs(lambda);
        if (needed > limit.motorMaxTorque) {
            const f32 s = needed > 0.0f ? limit.motorMaxTorque / needed : 0.0f;
            lambda *= s;
            // If 200 is needed and the maximum is 50, s is 0.25 and the target gives back 75% of
            // the error, which keeps it from running far ahead of a blocked motor.
            target -= (1.0f - s) * error;
        }
    }
    if (limit.limitEnabled) {
        // lambda / k is the velocity the motor's impulse adds, so the limit also cancels a motor
        // push that would cross it.
        const f32 predicted = (lambda / k + u) * step.dt + value;
        f32 violation = 0.0f;
        if (predicted > limit.upperLimit) violation = predicted - limit.upperLimit;
        else if (predicted < limit.lowerLimit) violation = predicted - limit.lowerLimit;
        lambda -= violation * step.invDt * limit.limitStrength * tauFactor * k;
    }
    if (lambda == 0.0f || !std::isfinite(lambda)) return;
    row.apply(bodyA, bodyB, &lambda);
}

}  // namespace JointLimits
