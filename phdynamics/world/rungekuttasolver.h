#pragma once
// Classical fourth-order Runge-Kutta step. The three work vectors keep their
// storage between steps and only grow.
#include "phbase/container/physicsarray.h"
#include "phdynamics/world/integrator.h"

class RungeKuttaSolver : public Integrator {
public:
    int step(SplitReal time, f32 h, const f32* state, const f32* k1, OdeSystem& system, f32* out,
             int count) override;
    bool needsDerivatives() const override { return true; }

private:
    PhysicsArray<f32> m_k2, m_k3, m_k4;
};
