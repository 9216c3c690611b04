#include "phdynamics/constraint/constraintsolveraction.h"

namespace {
constexpr FreezeThresholds kDefaultThresholds = {0.01f, 0.005f, 0.1f, 0.2f};
}  // namespace

ConstraintSolverAction::ConstraintSolverAction() : m_thresholds(kDefaultThresholds) {}

void ConstraintSolverAction::setFreezeScale(f32 factor) {
    m_thresholds = {kDefaultThresholds.positionA * factor, kDefaultThresholds.rotationA * factor,
                    kDefaultThresholds.positionB * factor, kDefaultThresholds.rotationB * factor};
}

int ConstraintSolverAction::apply(Subspace*, SplitReal time) {
    if (m_thresholds.positionA == 0.0f) return 0;
    if (!m_groupActive) {
        bool anyActive = false;
        for (RigidBody* body : m_bodies) anyActive = anyActive || body->isActive();
        if (!anyActive) return 1;
        m_groupActive = true;
        for (RigidBody* body : m_bodies) body->setActive(true, true);
        return 0;
    }
    const bool shortDue = time.minus(m_lastShortCheck) > m_shortPeriod;
    const bool longDue = time.minus(m_lastLongCheck) > m_longPeriod;
    if (!shortDue && !longDue) return 0;
    if (shortDue) m_lastShortCheck = time;
    if (longDue) m_lastLongCheck = time;
    // The group sleeps once every body moved less than the thresholds since
    // the last check. At the engine's scale of 10 a slow turn (a 3 m gate at
    // under about 0.27 rad/s) or a pendulum's turning point can pass that, so
    // a lone passive hinge may stop mid-swing. The game's hinged objects are
    // clear of it: the world has one group, and the sample level's motorised
    // barrier turns steadily in it, so the group never sleeps and its gate
    // glides to rest on its own.
    // Every body is tested, so each keeps its reference states current.
    bool allStill = true;
    for (RigidBody* body : m_bodies)
        if (!body->checkFreeze(time, shortDue, longDue, &m_thresholds)) allStill = false;
    if (!allStill) return 0;
    m_groupActive = false;
    for (RigidBody* body : m_bodies) body->setActive(false, true);
    return 1;
}
