#pragma once
// A joint's limit and motor on one degree of freedom (an angle in radians
// or a distance), and the single impulse that keeps it: the motor drives the
// value toward its target, the limit keeps the value predicted for the end
// of the step within [lowerLimit, upperLimit].
#include "base/types.h"
#include "phdynamics/constraint/constraintrows.h"
#include "phdynamics/constraint/solverstepinfo.h"

struct JointLimit {
    u8 limitEnabled = 0;
    u8 motorEnabled = 0;
    f32 lowerLimit = 0.0f;
    f32 upperLimit = 0.0f;
    f32 limitStrength = 1.0f;
    // The largest impulse per second the motor gives.
    f32 motorMaxTorque = 0.0f;
    // How fast the motor's target moves.
    f32 motorSpeed = 0.0f;
};

namespace JointLimits {

// row holds one row whose velocity is the rate of change of value; K and u
// are accumulated. Moves target on, and applies the impulse unless it is 0.
// An angle is unwrapped so that the motor's error stays within [-pi, pi].
void apply(const JointLimit& limit, RowSet<1>& row, RigidBody* bodyA, RigidBody* bodyB, const SolverStepInfo& step,
           f32 value, bool angular, f32& target, f32 tauFactor, f32 dampingFactor);

}  // namespace JointLimits
