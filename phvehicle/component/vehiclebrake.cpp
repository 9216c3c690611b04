/*
 * Turns pedal and handbrake input into a braking torque and a lock flag per wheel, with a timer
 * per wheel for long presses.
 */
#include "phvehicle/component/vehiclebrake.h"

#include "phvehicle/component/vehiclearrays.h"
#include "phvehicle/component/vehicleinputcomponent.h"
#include "phvehicle/component/vehiclewheels.h"
#include "phvehicle/vehicleinstance.h"

namespace {
bool isZero(SplitReal t) { return t.whole == 0 && t.fraction == 0.0f; }
}  // namespace

VehicleBrake::VehicleBrake(const VehicleBrakeSetup& setup) : wheelCount(setup.wheelCount) {
    fillArray(torque, wheelCount, 0.0f);
    fillArray<u8>(locked, wheelCount, 0);
    copyArray(maxBrakingTorque, setup.maxBrakingTorque);
    copyArray(minPedalInput, setup.minPedalInput);
    copyArray(minimumTime, setup.minimumTime);
    copyArray(handbrake, setup.handbrake);
    fillArray(timer, wheelCount, SplitReal{});
}

void VehicleBrake::update() {
    const f32 pedal = owner->input->brake;
    const bool handbrakeOn = owner->input->handbrake;
    const SplitReal now = owner->time;
    for (i32 i = 0; i < wheelCount; ++i) {
        // A connection byte of any non-zero value connects the wheel.
        locked[i] = handbrake[i] != 0 && handbrakeOn;
        const f32 t = pedal * maxBrakingTorque[i];
        // The torque opposes the spin, and a wheel at rest counts as spinning forwards: pedal 0.5
        // with a maximum of 1000 gives -500 at spin 0.
        torque[i] = owner->wheels->records[i].spinRate >= 0.0f ? -t : t;
        if (pedal <= minPedalInput[i]) {
            timer[i] = SplitReal{};
        } else if (isZero(timer[i])) {
            // The first update past the minimum only starts the timer; the lock comes once the
            // elapsed time exceeds minimumTime, and easing the pedal resets it.
            timer[i] = now;
        } else if (now.minus(timer[i]) > minimumTime[i]) {
            locked[i] = 1;
        }
    }
}
