/*
 * Advances each float independently by explicit Euler: state 2, derivative 3 and h 0.5 give 3.5.
 */
#include "phdynamics/world/integrator.h"

int EulerIntegrator::step(SplitReal, f32 h, const f32* state, const f32* derivative, OdeSystem&, f32* out,
                          int count) {
    for (int i = 0; i < count; ++i) out[i] = state[i] + derivative[i] * h;
    return count;
}
