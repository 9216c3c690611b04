/*
 * Turns the world's target time into a step length and advances the vehicle by it.
 */
#include "phvehicle/vehicleaction.h"

#include "phbase/debugutil/timerscope.h"
#include "phdynamics/world/subspace.h"
#include "phvehicle/vehicleinstance.h"

void VehicleAction::applyAction(Subspace* world, SplitReal time) {
    const f32 dt = time.minus(world->getCurrentTime());
    // The instance divides by dt, so a target time that is not ahead of the world's clock must
    // stop here.
    if (!(dt > 0.0f)) return;
    static Monitor* s_timer = nullptr;
    TimerScope timer("Actions/Vehicle", &s_timer);
    m_instance->step(time, dt);
}
