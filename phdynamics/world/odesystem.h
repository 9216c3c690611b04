#pragma once
// The interface through which an integrator reads, writes and differentiates
// a system's state vector.
#include "base/types.h"
#include "phbase/time/splitreal.h"

class OdeSystem {
public:
    virtual ~OdeSystem() = default;
    // Copies the bodies' states into out, which holds the system's state size.
    virtual void getState(f32* out) = 0;
    // Writes a state vector back into the bodies.
    virtual void setState(const f32* state) = 0;
    // The derivative of state at time, into out.
    virtual void computeDerivatives(SplitReal time, const f32* state, f32* out) = 0;
};
