#pragma once
// One integration step over a flat vector of count floats.
#include "base/types.h"
#include "phbase/object/physicsroot.h"
#include "phbase/time/splitreal.h"

class OdeSystem;

class Integrator : public PhysicsRoot {
public:
    // out = state advanced by h from time, derivative being the derivative of
    // state at time. Returns count.
    virtual int step(SplitReal time, f32 h, const f32* state, const f32* derivative, OdeSystem& system, f32* out,
                     int count) = 0;
    // Whether the integrator evaluates the system's derivatives itself, so the
    // bodies cannot integrate on their own.
    virtual bool needsDerivatives() const = 0;
};

// out = state + derivative x h.
class EulerIntegrator : public Integrator {
public:
    int step(SplitReal time, f32 h, const f32* state, const f32* derivative, OdeSystem& system, f32* out,
             int count) override;
    bool needsDerivatives() const override { return false; }
};
