/*
 * Carries torque from the engine to the wheels and speed from the wheels back to an engine RPM,
 * both through the same ratio. Each update settles the direction first, then the ratio, the
 * torques and the wheel RPM, and shifts last. A new gear and its clutch delay therefore first
 * affect the torques of the next update.
 */
#include "phvehicle/component/vehicletransmission.h"

#include <cmath>

#include "phvehicle/component/vehiclearrays.h"
#include "phvehicle/component/vehiclechassis.h"
#include "phvehicle/component/vehicleengine.h"
#include "phvehicle/component/vehicleinputcomponent.h"
#include "phvehicle/component/vehiclewheels.h"
#include "phvehicle/vehicleinstance.h"

namespace {
// The shift speeds are compared in mph, while the chassis speed is in metres per second.
constexpr f32 kMetresPerSecondToMph = 2.24f;
constexpr f32 kRadiansPerSecondToRpm = 60.0f / 6.2831855f;
}  // namespace

VehicleTransmission::VehicleTransmission(const VehicleTransmissionSetup& setup)
    : wheelCount(setup.wheelCount),
      primaryRatio(setup.primaryTransmissionRatio),
      reverseRatio(setup.reverseGearRatio),
      downShiftRpm(setup.downShiftRpm),
      upShiftRpm(setup.upShiftRpm),
      clutchDelayTime(setup.clutchDelayTime),
      manualGearbox(setup.manualGearbox != 0),
      gearCount(setup.gearCount) {
    fillArray(driveTorque, wheelCount, 0.0f);
    fillArray(dragTorque, wheelCount, 0.0f);
    copyArray(torqueRatio, setup.torqueRatio);
    copyArray(gearRatio, setup.gearRatio);
    copyArray(changeUpSpeed, setup.changeUpSpeed);
    copyArray(changeDownSpeed, setup.changeDownSpeed);
}

f32 VehicleTransmission::currentRatio() const {
    if (reverse) return -reverseRatio * primaryRatio;
    return gearRatio[static_cast<i32>(currentGear)] * primaryRatio;
}

void VehicleTransmission::update() {
    // Without a manual gearbox, reverse engages only from gear 0. This must come before
    // currentRatio, which reads the flag.
    reverse = manualGearbox ? manualReverse : owner->input->reverseRequest && currentGear == 0;
    const f32 ratio = currentRatio();
    totalDriveTorque = clutchDelayActive ? 0.0f : owner->engine->torqueOutput * ratio;
    const VehicleWheels& wheels = *owner->wheels;
    f32 rpm = 0.0f;
    // A mean weighted by torque share when the shares add up to 1. Wheels at 100 rad/s give about
    // 955 RPM, and a ratio of 4 makes that about 3820.
    for (i32 i = 0; i < wheelCount; ++i) rpm += kRadiansPerSecondToRpm * wheels.records[i].spinRate * torqueRatio[i];
    rpmFromWheels = rpm * ratio;
    // The engine's drag reaches the wheels through the gears, whichever way.
    const f32 drag = clutchDelayActive ? 0.0f : owner->engine->dragTorque * std::fabs(ratio);
    for (i32 i = 0; i < wheelCount; ++i) {
        driveTorque[i] = torqueRatio[i] * totalDriveTorque;
        dragTorque[i] = torqueRatio[i] * drag;
    }
    if (!manualGearbox) shiftAutomatically();
}

void VehicleTransmission::shiftAutomatically() {
    const SplitReal now = owner->time;
    // Checked before the return for reverse, so a running delay still ends there.
    if (clutchDelayActive && now.minus(lastChange) > clutchDelayTime) clutchDelayActive = false;
    if (reverse) return;
    const f32 speed = owner->chassis->forwardSpeed() * kMetresPerSecondToMph;
    const i32 gear = static_cast<i32>(currentGear);
    bool changed = false;
    // RPM and speed must both agree, and the limits are those of the gear being left. At most one
    // gear changes per update.
    if (rpmFromWheels < downShiftRpm && gear > 0 && changeDownSpeed[gear] > speed) {
        --currentGear;
        changed = true;
    } else if (rpmFromWheels > upShiftRpm && gear + 1 < gearCount && changeUpSpeed[gear] < speed) {
        ++currentGear;
        changed = true;
    }
    if (changed) {
        // A shift made during a delay starts the delay again.
        lastChange = now;
        clutchDelayActive = true;
    }
}
