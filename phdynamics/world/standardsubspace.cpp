/*
 * Runs one substep as a fixed sequence: resolve the known contacts, move the bodies, detect
 * collisions, recover from penetration, run actions, then report events. Contacts pass between
 * substeps through the detector, so those found at the end of one are resolved at the start of the
 * next. Systems that are not simulation systems are turned away, and the accepted ones are asked
 * to integrate their own bodies.
 */
#include "phdynamics/world/standardsubspace.h"

#include "phbase/debugutil/timerscope.h"
#include "phdynamics/world/collisiondetectorholder.h"
#include "phdynamics/world/simulationsystem.h"

void StandardSubspace::addSystem(PhysicsSystem* system, bool atFront) {
    if (system->getTypeCode() != PhysicsSystem::TYPE_SIMULATION) return;
    Subspace::addSystem(system, atFront);
    if (SimulationSystem* simulation = dynamic_cast<SimulationSystem*>(system)) simulation->setWorldIntegrates(true);
}

SplitReal StandardSubspace::simulate(SplitReal target) {
    if (!m_detectorHolder) return Subspace::simulate(target);
    if (m_currentTime.greaterOrEqual(target)) return m_currentTime;
    CollisionDetector* detector = m_detectorHolder->getDetector();
    // With simulation disabled the systems and the world just take the target time; no phase runs
    // and no event fires.
    if (!m_simulationEnabled) {
        for (PhysicsSystem* system : m_systems) system->setTime(target);
        m_currentTime = target;
    } else {
        f32 dt = target.minus(m_currentTime);
        {
            static Monitor* s_dynamics = nullptr;
            TimerScope dynamics("Dynamics", &s_dynamics);
            // Half the collision tolerance stays set through the later phases and is put back to 0
            // at the end. A tolerance of 0.04 gives 0.02 here.
            setWorkingTolerance(0.5f * getCollisionTolerance());
            {
                static Monitor* s_resolution = nullptr;
                TimerScope resolution("Resolution", &s_resolution);
                // Comes before integration so the bodies move with the velocities the contacts
                // left them.
                resolve(dt);
            }
            integratePhase(dt);
            zeroOrderPhase(dt);
            boundingVolumePhase();
            static Monitor* s_inactivePairs = nullptr;
            TimerScope inactivePairs("Phantom/Reb. Inactive Pairs", &s_inactivePairs);
            detector->collectInactivePairs();
        }
        {
            static Monitor* s_detection = nullptr;
            TimerScope detection("Detection", &s_detection);
            // Detection must not stop at the first penetration, since recovery works through the
            // whole list. It also replaces contact records, so it has to finish before events are
            // fired.
            if (detect(false)) {
                static Monitor* s_recovery = nullptr;
                TimerScope recovery("Interpenetration", &s_recovery);
                recoverInterpenetrations();
            } else {
                // The held-back counts are for substeps in a row, so one without penetration ends
                // the run.
                forgetHeldBack();
            }
        }
        static Monitor* s_dynamicsAgain = nullptr;
        TimerScope dynamics("Dynamics", &s_dynamicsAgain);
        actionsPhase(dt);
        {
            static Monitor* s_events = nullptr;
            TimerScope events("Events", &s_events);
            // A substep's phantom events always come before its contact events.
            if (m_phantomEventListener) {
                static Monitor* s_fire = nullptr;
                TimerScope fire("Events/Fire Phantom Events", &s_fire);
                detector->firePhantomEvents(m_phantomEventListener);
            }
            if (m_collisionEventListener) {
                static Monitor* s_fire = nullptr;
                TimerScope fire("Events/Fire Collision Events", &s_fire);
                detector->fireContactEvents(m_collisionEventListener);
            }
        }
        // The clock moves after actions and events, so m_currentTime still holds the substep's
        // start while they run.
        m_currentTime += dt;
    }
    setWorkingTolerance(0.0f);
    return m_currentTime;
}
