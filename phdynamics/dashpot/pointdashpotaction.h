#pragma once
// Turns body A toward a target orientation, in world space or, with body B,
// relative to B, by angular impulses from a spring on the rotation error and
// a damper on the relative spin.
#include "phbase/math/quaternion.h"
#include "phdynamics/dashpot/bodypairaction.h"

class PointDashpotAction : public BodyPairAction {
public:
    PointDashpotAction(RigidBody* body, const Quaternion& targetRotation, f32 strength, f32 damping);

    void applyAction(Subspace* world, SplitReal time) override;

    Quaternion targetRotation;
    f32 strength;
    f32 damping;
};
