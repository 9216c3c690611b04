#pragma once
// Two bodies held at two anchor points: stiff across the suspension axis,
// soft along it (only axialFactor of the impulse acts along the axis). The
// spring and damper scale with the pair's effective mass.
#include "phbase/math/vector4.h"
#include "phdynamics/dashpot/bodypairaction.h"

class SuspensionDashpotAction : public BodyPairAction {
public:
    // Both bodies are required; each is kept awake while the action holds it.
    SuspensionDashpotAction(RigidBody* bodyA, const Vector4& pivotA, RigidBody* bodyB, const Vector4& pivotB,
                            const Vector4& axis);
    ~SuspensionDashpotAction() override;

    int childEvent(PhysicsObject* child, u32 listIndex, int event) override;
    void applyAction(Subspace* world, SplitReal time) override;

    // Normalises the axis and derives the spring and damper from the masses,
    // strength and damping; run again after changing them.
    void updateCoefficients();

    Vector4 pivotA;
    Vector4 pivotB;
    // In A's frame.
    Vector4 axis;
    f32 strength = 1.0f;
    f32 damping = 0.1f;
    f32 axialFactor = 0.1f;
    f32 massScale = 0.0f;
    f32 stiffness = 0.0f;
    f32 dampingCoefficient = 0.0f;
    i32 substeps = 1;

private:
    void letBodiesSleep();
};
