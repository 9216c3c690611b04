#include "phdynamics/world/deactivationaction.h"

#include <cmath>

#include "phdynamics/world/physicssystem.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/subspace.h"

namespace {
f32 periodOf(f32 rate) { return rate == 0.0f ? INFINITY : 1.0f / rate; }
}  // namespace

DeactivationAction::DeactivationAction(f32 firstRate, f32 secondRate)
    : m_shortPeriod(periodOf(firstRate)), m_longPeriod(periodOf(secondRate)) {}

void DeactivationAction::applyStep(Subspace* world, SplitReal time) {
    if (!m_enabled) return;
    bool shortDue = time.minus(m_lastShort) > m_shortPeriod;
    bool longDue = time.minus(m_lastLong) > m_longPeriod;
    if (!shortDue && !longDue) return;
    for (i32 i = 0; i < world->getSystemCount(); ++i) {
        PhysicsSystem* system = world->getSystem(i);
        if (system->getTypeCode() == PhysicsSystem::TYPE_SIMULATION)
            freezeRestingBodies(system, time, shortDue, longDue);
    }
    if (shortDue) m_lastShort = time;
    if (longDue) m_lastLong = time;
}

void DeactivationAction::freezeRestingBodies(PhysicsSystem* system, SplitReal time, bool shortDue, bool longDue) {
    for (i32 i = 0; i < system->getRigidBodyCount(); ++i) {
        RigidBody* body = system->getBody(i);
        if (!body->isActive() || !body->checkFreeze(time, shortDue, longDue, nullptr)) continue;
        // The documented rule only deactivates a body found still (setActive
        // with notify) and leaves its velocities and its last step as they
        // are. Here a still body sleeps without velocity: what it kept (the
        // last step's gravity, which its contacts would have taken away) would
        // throw it when something wakes it. It sleeps without a last step as
        // well: a
        // body woken in the middle of a step has made no motion within it
        // that the recovery could take back, and placed in the step it slept
        // in, it jumped back to where that step began.
        body->linearVelocity = Vector4();
        body->angularVelocity = Vector4();
        body->saveState();
        body->lastStepLength = 0.0f;
        body->interpolationTime = 1.0f;
        body->setActive(false, true);
    }
}
