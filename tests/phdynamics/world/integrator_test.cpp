/*
 * Checks one step of the Runge-Kutta solver and of the Euler integrator against results worked out
 * by hand. The caller passes the state and its derivative at the start; the solver asks the system
 * for more derivatives in between, while Euler does not. LinearSystem supplies them and notes the
 * times it was asked about.
 */
#include <gtest/gtest.h>

#include <vector>

#include "phdynamics/world/integrator.h"
#include "phdynamics/world/odesystem.h"
#include "phdynamics/world/rungekuttasolver.h"
#include "splittimes.h"

namespace {

// dy/dt = rate x y, or a constant when constant is set; records the times it
// is asked about.
class LinearSystem : public OdeSystem {
public:
    f32 rate = 1.0f;
    bool constant = false;
    f32 constantValue = 0.0f;
    std::vector<f32> times;

    void getState(f32*) override {}
    void setState(const f32*) override {}
    void computeDerivatives(SplitReal time, const f32* state, f32* out) override {
        times.push_back(static_cast<f32>(time.whole) + time.fraction);
        out[0] = constant ? constantValue : rate * state[0];
    }
};

TEST(RungeKuttaSolver, OneStepOfExponentialGrowth) {
    RungeKuttaSolver* solver = phNew<RungeKuttaSolver>(MEMCLASS_MASS);
    LinearSystem system;
    // k1 is the derivative at the start, 1 x 1, so only three of the four evaluations are left to
    // the system.
    const f32 y = 1.0f, k1 = 1.0f;
    f32 out = 0.0f;
    EXPECT_EQ(solver->step(at(0.0f), 0.1f, &y, &k1, system, &out, 1), 1);
    // The fourth-order sum 1 + 0.1 + 0.005 + 0.0001667 + 0.0000042, close to e to the power 0.1.
    EXPECT_NEAR(out, 1.1051708f, 2e-7f);
    // Derivatives at the midpoint twice, then at the end.
    ASSERT_EQ(system.times.size(), 3u);
    EXPECT_FLOAT_EQ(system.times[0], 0.05f);
    EXPECT_FLOAT_EQ(system.times[1], 0.05f);
    EXPECT_FLOAT_EQ(system.times[2], 0.1f);
    EXPECT_TRUE(solver->needsDerivatives());
    delete solver;
}

TEST(RungeKuttaSolver, ConstantDerivativeAndEmptyVector) {
    RungeKuttaSolver* solver = phNew<RungeKuttaSolver>(MEMCLASS_MASS);
    LinearSystem system;
    system.constant = true;
    system.constantValue = 3.0f;
    const f32 y = 2.0f, k1 = 3.0f;
    f32 out = 0.0f;
    solver->step(at(7.5f), 0.5f, &y, &k1, system, &out, 1);
    // With a constant slope the weighted mean is that slope: 2 + 0.5 x 3 = 3.5.
    EXPECT_FLOAT_EQ(out, 3.5f);

    // No floats: out is untouched, the three evaluations still happen.
    system.times.clear();
    // A value no step would leave here, so that a write would show.
    out = -1.0f;
    EXPECT_EQ(solver->step(at(0.0f), 0.5f, &y, &k1, system, &out, 0), 0);
    EXPECT_EQ(out, -1.0f);
    EXPECT_EQ(system.times.size(), 3u);
    delete solver;
}

TEST(EulerIntegrator, StepsAlongTheDerivative) {
    EulerIntegrator* euler = phNew<EulerIntegrator>(MEMCLASS_MASS);
    LinearSystem system;
    const f32 state[3] = {1.0f, 2.0f, 3.0f}, derivative[3] = {10.0f, -4.0f, 0.0f};
    f32 out[3] = {};
    // Each element is state + 0.25 x derivative, for example 1 + 0.25 x 10 = 3.5; the return value
    // is the number of floats.
    EXPECT_EQ(euler->step(at(0.0f), 0.25f, state, derivative, system, out, 3), 3);
    EXPECT_FLOAT_EQ(out[0], 3.5f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_FLOAT_EQ(out[2], 3.0f);
    EXPECT_TRUE(system.times.empty());
    EXPECT_FALSE(euler->needsDerivatives());
    delete euler;
}

}  // namespace
