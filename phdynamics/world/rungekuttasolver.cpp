/*
 * Advances a state vector by one step from four slope samples: the caller's k1, two at the half
 * step and one at the end. Each trial state is built in out and handed to the system for its
 * slope, so out must not share storage with state or k1, which are read until the last line.
 */
#include "phdynamics/world/rungekuttasolver.h"

#include "phdynamics/world/floatvector.h"
#include "phdynamics/world/odesystem.h"

int RungeKuttaSolver::step(SplitReal time, f32 h, const f32* state, const f32* k1, OdeSystem& system, f32* out,
                           int count) {
    const int n = count > 0 ? count : 0;
    resizeFloats(m_k2, n);
    resizeFloats(m_k3, n);
    resizeFloats(m_k4, n);
    f32* k2 = m_k2.data();
    f32* k3 = m_k3.data();
    f32* k4 = m_k4.data();

    const f32 half = h * 0.5f;
    for (int i = 0; i < n; ++i) out[i] = state[i] + k1[i] * half;
    system.computeDerivatives(time.plus(half), out, k2);

    for (int i = 0; i < n; ++i) out[i] = state[i] + k2[i] * half;
    system.computeDerivatives(time.plus(half), out, k3);

    for (int i = 0; i < n; ++i) out[i] = state[i] + k3[i] * h;
    system.computeDerivatives(time.plus(h), out, k4);

    // A third of h, since k1 and k4 are halved below. For h = 0.6 the weights are 0.1, 0.2, 0.2,
    // 0.1.
    const f32 sixth = h * 0.33333334f;
    for (int i = 0; i < n; ++i) out[i] = state[i] + sixth * ((k1[i] + k4[i]) * 0.5f + k2[i] + k3[i]);
    return n;
}
