// The world's frame step, its base simulation with back-stepping, and the
// phases of a substep.
#include "phbase/debugutil/monitorstack.h"
#include "phbase/debugutil/timerscope.h"
#include "phcollide/boundingvolumecache.h"
#include "phcollide/collisiondetector.h"
#include "phdynamics/world/action.h"
#include "phdynamics/world/collisiondetectorholder.h"
#include "phdynamics/world/physicssystem.h"
#include "phdynamics/world/subspace.h"

namespace {

// Adds a value to the monitor at path (looked up once into cache) and counts
// the operation for the timer overhead correction.
void recordStat(MonitorStack* stack, const char* path, Monitor** cache, int type, f32 value) {
    if (!*cache) *cache = stack->getMonitor(path, cache, type);
    (*cache)->add(value, 0);
    ++MonitorStack::counters.a;
}

}  // namespace

void Subspace::step(SplitReal time, int substeps) {
    // Measured from the time the world really reached, so rounding left over from the last frame
    // is made up in this one.
    f32 delta = time.minus(m_currentTime);
    m_stepDelta = delta;

    MonitorStack* stack = MonitorStack::getInstance();
    stack->enterPath("/Stats/Simulation");
    ++MonitorStack::counters.c;
    static Monitor* s_deltaT = nullptr;
    static Monitor* s_substeps = nullptr;
    static Monitor* s_totalEntities = nullptr;
    static Monitor* s_activeEntities = nullptr;
    i32 total = 0, active = 0;
    for (PhysicsSystem* system : m_systems) {
        total += system->getRigidBodyCount();
        active += system->getActiveBodyCount();
    }
    recordStat(stack, "Delta_T", &s_deltaT, MONITOR_HISTORY, delta);
    recordStat(stack, "Substeps", &s_substeps, MONITOR_INTEGER, static_cast<f32>(substeps));
    recordStat(stack, "Subspace/Total_Entities", &s_totalEntities, MONITOR_INTEGER, static_cast<f32>(total));
    recordStat(stack, "Subspace/Active_Entities", &s_activeEntities, MONITOR_INTEGER, static_cast<f32>(active));
    BoundingVolumeCache::instance()->reportStats(nullptr);
    stack->leavePath();
    ++MonitorStack::counters.c;

    stack->enterPath("/Timer/Physics");
    ++MonitorStack::counters.c;
    // From here m_stepDelta is the length of one substep, no longer the frame's: a delta of 0.02
    // with 2 substeps gives 0.01. substeps must be at least 1 because it divides.
    m_stepDelta = delta / static_cast<f32>(substeps);
    for (int i = 0; i < substeps; ++i) simulate(m_currentTime.plus(m_stepDelta));
    runWorldActions();
    stack->leavePath();
    ++MonitorStack::counters.c;
}

void Subspace::runWorldActions() {
    // By index: an action may add another, which runs in this step too.
    for (i32 i = 0; i < m_worldActions.getSize(); ++i) m_worldActions[i]->applyStep(this, m_currentTime);
}

// Covers the interval up to target in one or more pieces. Each piece resolves contacts, integrates
// and detects; on interpenetration it is rolled back and retried at half the length. An accepted
// piece moves the clock on, and the next one tries the whole remainder: going from 0 to 0.016 with
// one backstep, the pieces are 0.008 and 0.008.
SplitReal Subspace::simulate(SplitReal target) {
    if (m_currentTime.greaterOrEqual(target)) return m_currentTime;
    // A disabled world only moves its clock and sets its systems to the same time, so a later
    // enabled step does not have to catch up.
    if (!m_simulationEnabled) {
        for (PhysicsSystem* system : m_systems) system->setTime(target);
        m_currentTime = target;
        return m_currentTime;
    }
    CollisionDetector* detector = m_detectorHolder ? m_detectorHolder->getDetector() : nullptr;
    f32 dt = target.minus(m_currentTime);
    int backsteps = 0;
    if (detector) detector->collectInactivePairs();
    f32 h = getCollisionTolerance();

    do {
        if (detector) {
            static Monitor* s_events = nullptr;
            TimerScope events("Events", &s_events);
            if (m_collisionEventListener) {
                static Monitor* s_fire = nullptr;
                TimerScope fire("Events/Fire Collision Events", &s_fire);
                detector->fireContactEvents(m_collisionEventListener);
            }
        }
        {
            static Monitor* s_resolution = nullptr;
            TimerScope resolution("Resolution", &s_resolution);
            resolve(dt);
        }
        bool penetrating = false;
        bool retry = false;
        do {
            // Halved before every try, the first included, and not reset within the call: a
            // tolerance of 0.1 gives 0.05, then 0.025 after one backstep.
            h *= 0.5f;
            setWorkingTolerance(h);
            {
                static Monitor* s_dynamics = nullptr;
                TimerScope dynamics("Dynamics", &s_dynamics);
                integratePhase(dt);
                zeroOrderPhase(dt);
                boundingVolumePhase();
            }
            {
                static Monitor* s_detection = nullptr;
                TimerScope detection("Detection", &s_detection);
                penetrating = detect(false);
            }
            static Monitor* s_dynamicsAgain = nullptr;
            TimerScope dynamics("Dynamics", &s_dynamicsAgain);
            // Interpenetration is retried until dt is down to 0.00001 or the call has used 30
            // backsteps, a budget shared by its pieces. Starting from 0.016, the 11th halving
            // gives about 0.0000078 and is raised to 0.00001, so the try after it is the last.
            retry = penetrating && dt > 0.00001f && backsteps < 30;
            if (retry) {
                static Monitor* s_backsteps = nullptr;
                recordStat(MonitorStack::getInstance(), "/Stats/Backsteps", &s_backsteps, MONITOR_HISTORY, 1.0f);
                {
                    static Monitor* s_rollBack = nullptr;
                    TimerScope rollBack("Backstep/Roll Back", &s_rollBack);
                    // The systems go back before the shorter try; m_currentTime has not moved yet,
                    // so integratePhase counts the new dt from the same start.
                    for (PhysicsSystem* system : m_systems) system->rollBack();
                }
                dt *= 0.5f;
                if (dt < 0.00001f) dt = 0.00001f;
                ++backsteps;
            }
        } while (retry);
        // No further retry is allowed here, so the piece is kept with its interpenetration and the
        // detector is told to accept it.
        if (penetrating) {
            static Monitor* s_badStep = nullptr;
            TimerScope badStep("Backstep/Bad Step", &s_badStep);
            detect(false);
            if (detector) detector->acceptPenetrations(m_phantomEventListener);
        }
        // Must come before the clock moves, since actionsPhase adds dt to m_currentTime to get the
        // end time. Rolled-back tries do not reach it, so actions run once per accepted piece.
        actionsPhase(dt);
        m_currentTime += dt;
        dt = target.minus(m_currentTime);
        // Drops a remainder too short to simulate and lands exactly on target, so rounding in the
        // sum cannot cause a tiny extra piece.
        if (dt < 0.00001f) m_currentTime = target;
    } while (m_currentTime.less(target));

    if (detector) {
        static Monitor* s_events = nullptr;
        TimerScope events("Events", &s_events);
        // Phantom events go out once per call, after target is reached, while contact events go
        // out in each piece before resolution.
        if (m_phantomEventListener) {
            static Monitor* s_fire = nullptr;
            TimerScope fire("Events/Fire Phantom Events", &s_fire);
            detector->firePhantomEvents(m_phantomEventListener);
        }
    }
    return m_currentTime;
}

void Subspace::integratePhase(f32 dt) {
    static Monitor* s_timer = nullptr;
    TimerScope timer("Integration", &s_timer);
    SplitReal end = m_currentTime.plus(dt);
    // Raised around the systems' integration so that code called from there can tell through
    // isIntegrating.
    m_integrating = true;
    for (PhysicsSystem* system : m_systems) system->integrate(end);
    m_integrating = false;
}

void Subspace::zeroOrderPhase(f32 dt) {
    static Monitor* s_timer = nullptr;
    TimerScope timer("Zero Order", &s_timer);
    SplitReal end = m_currentTime.plus(dt);
    for (Action* object : m_zeroOrderObjects) object->applyAction(this, end);
}

void Subspace::boundingVolumePhase() {
    static Monitor* s_timer = nullptr;
    TimerScope timer("Bounding V", &s_timer);
    for (PhysicsSystem* system : m_systems) system->updateBounds();
}

void Subspace::actionsPhase(f32 dt) {
    static Monitor* s_timer = nullptr;
    TimerScope timer("Actions", &s_timer);
    SplitReal end = m_currentTime.plus(dt);
    for (PhysicsSystem* system : m_systems) system->applyActions(end);
}
