#pragma once
// The system of rigid bodies the world steps: 13 state floats per body,
// gravity, and integration either through an integrator object or, when the
// world asks for it, by every body itself.
#include "phdynamics/world/physicssystem.h"

class Integrator;

class SimulationSystem : public PhysicsSystem {
public:
    enum : int { INTEGRATOR_EULER = 0, INTEGRATOR_RUNGE_KUTTA = 1 };

    SimulationSystem();
    ~SimulationSystem() override;

    void integrate(SplitReal time) override;
    void updateBounds() override;
    void rollBack() override;
    void applyGravity(const Vector4& gravity) override;
    int getStateSize(int bodyIndex) const override;
    void computeDerivatives(f32* out, bool flag) override;
    using PhysicsSystem::computeDerivatives;

    // Kind 0: Euler, or no integrator object when the world integrates the
    // bodies; kind 1: Runge-Kutta. Any other kind leaves no integrator.
    void setIntegrator(int kind);
    void setWorldIntegrates(bool flag);
    // No step of the game uses these; tests do.
    bool getWorldIntegrates() const { return m_worldIntegrates; }
    Integrator* getIntegrator() const { return m_integrator; }
    // Above 0, longer intervals are split into steps of this length.
    // No step of the game uses this; tests do.
    void setMaxStep(f32 maxStep) { m_maxStep = maxStep; }

private:
    void integrateBodies(SplitReal time);
    void integrateWithIntegrator(SplitReal time);
    void finishStep(f32 dt);

    Integrator* m_integrator = nullptr;
    int m_integratorKind = INTEGRATOR_EULER;
    f32 m_maxStep = -1.0f;
    PhysicsArray<f32> m_workStates[2];
    PhysicsArray<f32> m_workDerivative;
    bool m_worldIntegratesRequest = false;
    bool m_worldIntegrates = false;
    // The time before the last self-integration, for a roll back.
    SplitReal m_previousTime;
};
