/*
 * Steps a set of rigid bodies to a target time by one of two paths. Either the bodies integrate
 * themselves, or their states are gathered into a flat buffer, advanced by an integrator object
 * and written back. The integrator path alternates between two state buffers, so the start of the
 * step survives beside its result; the self-integrating path relies on the state saved in the
 * bodies. Both paths work on the active list rebuilt at the start of integrate and leave the step
 * length on its bodies.
 */
#include "phdynamics/world/simulationsystem.h"

#include "phdynamics/world/floatvector.h"
#include "phdynamics/world/integrator.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/rungekuttasolver.h"

namespace {

constexpr int kBodyStateSize = RigidBody::STATE_SIZE;
constexpr f32 kMinRemainder = 0.000001f;

}  // namespace

SimulationSystem::SimulationSystem() : PhysicsSystem(TYPE_SIMULATION) { setIntegrator(INTEGRATOR_EULER); }

SimulationSystem::~SimulationSystem() { delete m_integrator; }

// The old integrator is deleted and its pointer cleared first, so an unknown kind ends with none.
// The request flag outlives the change: going to Runge-Kutta and back to Euler restores
// self-integration if it had been requested.
void SimulationSystem::setIntegrator(int kind) {
    delete m_integrator;
    m_integrator = nullptr;
    m_integratorKind = kind;
    // The bodies integrate themselves only for Euler steps: an integrator
    // chosen later, once the system is in a world, must not be ignored.
    m_worldIntegrates = false;
    if (kind == INTEGRATOR_RUNGE_KUTTA) {
        m_integrator = phNew<RungeKuttaSolver>(MEMCLASS_MASS);
    } else if (kind == INTEGRATOR_EULER) {
        if (m_worldIntegratesRequest) m_worldIntegrates = true;
        else m_integrator = phNew<EulerIntegrator>(MEMCLASS_MASS);
    }
}

void SimulationSystem::setWorldIntegrates(bool flag) {
    m_worldIntegratesRequest = flag;
    // An integrator that needs derivatives keeps self-integration off, but the request above is
    // still remembered for setIntegrator.
    m_worldIntegrates = m_integrator && !m_integrator->needsDerivatives() && flag;
}

int SimulationSystem::getStateSize(int) const { return kBodyStateSize; }

void SimulationSystem::applyGravity(const Vector4& gravity) {
    for (int i = 0; i < m_activeBodies.getSize(); ++i) {
        RigidBody* body = m_activeBodies[i];
        // Gravity is added as a force, so it is scaled by mass: mass 2 under -10 adds -20. It
        // accumulates, so calling this twice before the forces are cleared doubles it.
        if (body->isActive()) body->force += gravity * body->mass;
    }
}

// Sleeping, fixed and pinned bodies stay where they are: their state does
// not change whatever velocity they keep.
void SimulationSystem::computeDerivatives(f32* out, bool) {
    for (int i = 0; i < m_bodies.getSize(); ++i) {
        const RigidBody* body = m_bodies[i];
        // The index in m_bodies, not in the active list, fixes the slice: body 2 starts at float
        // 26.
        f32* derivative = out + i * kBodyStateSize;
        if (body->isActive() && !body->isFixed() && !body->isPinned()) {
            body->getDerivative(derivative);
        } else {
            // The buffer is reused between steps, so old slopes must be overwritten. Zeros make
            // the step copy this body's state unchanged.
            for (int k = 0; k < kBodyStateSize; ++k) derivative[k] = 0.0f;
        }
    }
}

void SimulationSystem::updateBounds() {
    for (int i = 0; i < m_activeBodies.getSize(); ++i) m_activeBodies[i]->updateBoundingVolumes();
}

void SimulationSystem::integrate(SplitReal time) {
    // Both paths below loop over this list, so it has to be current before either runs.
    collectActiveBodies();
    if (m_worldIntegrates) integrateBodies(time);
    else integrateWithIntegrator(time);
}

void SimulationSystem::integrateBodies(SplitReal time) {
    const f32 dt = time.minus(m_stateTimes[m_current]);
    // Must be taken before the stored time is overwritten two lines down; rollBack returns to it.
    m_previousTime = m_stateTimes[m_current];
    m_lastTime = time;
    m_stateTimes[m_current] = time;
    for (int i = 0; i < m_activeBodies.getSize(); ++i) {
        RigidBody* body = m_activeBodies[i];
        // Saved before the move, because rollBack restores this state. Fixed and pinned bodies
        // save theirs too, though they are not integrated.
        body->saveState();
        if (!body->isFixed() && !body->isPinned()) body->integrate(dt);
        body->interpolationTime = 1.0f;
        body->lastStepLength = dt;
    }
}

void SimulationSystem::integrateWithIntegrator(SplitReal time) {
    for (int i = 0; i < m_activeBodies.getSize(); ++i) m_activeBodies[i]->saveState();
    const f32 dt = time.minus(m_stateTimes[m_current]);
    // With nothing to advance, only the clock moves; the state buffers are not swapped.
    if (!m_integrator || m_activeBodies.getSize() == 0) {
        m_lastTime = time;
        m_stateTimes[m_current] = time;
        finishStep(dt);
        return;
    }
    // The index is 0 or 1, so this picks the buffer not in use.
    const int other = 1 - m_current;
    const int count = m_states[m_current].getSize();
    f32* state = m_states[m_current].data();
    f32* derivative = m_derivatives[m_current].data();
    f32* out = m_states[other].data();
    // The start state and its slope are read from the bodies before any integrator call, as the
    // integrator evaluates the system at trial states.
    getState(state);
    computeDerivatives(derivative, false);

    if (m_maxStep <= 0.0f || dt <= m_maxStep) {
        m_integrator->step(m_stateTimes[m_current], dt, state, derivative, *this, out, count);
    } else {
        // The cast rounds down: dt 0.05 with a maximum of 0.02 gives 2 pieces and a remainder of
        // about 0.01.
        const int pieces = static_cast<int>(dt / m_maxStep);
        const f32 remainder = dt - static_cast<f32>(pieces) * m_maxStep;
        for (int k = 0; k < 2; ++k) resizeFloats(m_workStates[k], count);
        resizeFloats(m_workDerivative, count);
        SplitReal t = m_stateTimes[m_current];
        const f32* from = state;
        for (int k = 0; k < pieces; ++k) {
            // Two buffers take turns because a step writes its output while still reading its
            // input. Piece 0 fills buffer 0, piece 1 reads it and fills buffer 1.
            f32* to = m_workStates[k & 1].data();
            if (k > 0) {
                // Forces are evaluated again at the state reached.
                PhysicsSystem::computeDerivatives(t, from, m_workDerivative.data());
                // The first piece uses the slope already computed from the bodies.
                derivative = m_workDerivative.data();
            }
            m_integrator->step(t, m_maxStep, from, derivative, *this, to, count);
            t += m_maxStep;
            from = to;
        }
        if (remainder > kMinRemainder) {
            PhysicsSystem::computeDerivatives(t, from, m_workDerivative.data());
            m_integrator->step(t, remainder, from, m_workDerivative.data(), *this, out, count);
        } else {
            // A remainder this small is not stepped, but the result must still reach out, which
            // setState reads next.
            for (int i = 0; i < count; ++i) out[i] = from[i];
        }
    }
    setState(out);
    m_lastTime = time;
    m_stateTimes[other] = time;
    // Switched last, so the former buffer keeps the start state and its time.
    m_current = other;
    finishStep(dt);
}

// Marks the bodies as standing at the end of a step of length dt. Interpenetration recovery reads
// both values when it moves a body back.
void SimulationSystem::finishStep(f32 dt) {
    for (int i = 0; i < m_activeBodies.getSize(); ++i) {
        m_activeBodies[i]->interpolationTime = 1.0f;
        m_activeBodies[i]->lastStepLength = dt;
    }
}

void SimulationSystem::rollBack() {
    if (!m_worldIntegrates) {
        PhysicsSystem::rollBack();
        return;
    }
    // The bodies integrated themselves: their previous-step states hold what
    // the state buffers would.
    for (int i = 0; i < m_activeBodies.getSize(); ++i) m_activeBodies[i]->restoreState();
    // One earlier time is kept, so this path can undo a single step. Resetting the stored time as
    // well makes the next dt count from the step's start.
    m_lastTime = m_previousTime;
    m_stateTimes[m_current] = m_previousTime;
}
