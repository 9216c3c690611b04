#pragma once
// Pulls an anchor of body A toward an anchor of body B, or toward a fixed
// world point when there is no B, with a spring and a damper on the anchors'
// separation and the bodies' relative velocity.
#include "phbase/math/vector4.h"
#include "phdynamics/dashpot/bodypairaction.h"

class DashpotAction : public BodyPairAction {
public:
    // pivotB is a world point when bodyB is null.
    DashpotAction(RigidBody* bodyA, const Vector4& pivotA, RigidBody* bodyB, const Vector4& pivotB, f32 strength,
                  f32 damping);

    void applyAction(Subspace* world, SplitReal time) override;

    Vector4 pivotA;
    Vector4 pivotB;
    f32 strength;
    f32 damping;
    // The impulse of the last step; zero when the step did nothing.
    Vector4 lastImpulse;
};
