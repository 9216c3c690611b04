#include "phvehicle/component/vehicleengine.h"

#include "phvehicle/component/vehicleinputcomponent.h"
#include "phvehicle/component/vehicletransmission.h"
#include "phvehicle/vehicleinstance.h"

VehicleEngine::VehicleEngine(const VehicleEngineSetup& setup)
    : clutchSlipRpm(setup.clutchSlipRpm),
      minimumRpm(setup.minimumRpm),
      optimumRpm(setup.optimumRpm),
      maximumRpm(setup.maximumRpm),
      torque(setup.torque),
      torqueFactorMinimumRpm(setup.torqueFactorMinimumRpm),
      torqueFactorMaximumRpm(setup.torqueFactorMaximumRpm),
      resistanceFactorMinimumRpm(setup.resistanceFactorMinimumRpm),
      resistanceFactorOptimumRpm(setup.resistanceFactorOptimumRpm),
      resistanceFactorMaximumRpm(setup.resistanceFactorMaximumRpm) {}

void VehicleEngine::update() {
    const f32 wheelRpm = owner->transmission->rpmFromWheels;
    const f32 accelerator = owner->input->accelerator;
    rpm = rpmFor(wheelRpm, accelerator);
    torqueOutput = torqueAt(rpm, wheelRpm, accelerator);
    dragTorque = dragAt(rpm, wheelRpm, accelerator);
}

f32 VehicleEngine::rpmFor(f32 wheelRpm, f32 accelerator) const {
    if (wheelRpm >= minimumRpm) return wheelRpm;
    const f32 slip = accelerator * clutchSlipRpm;
    const f32 half = minimumRpm * 0.5f;
    if (wheelRpm >= half) return minimumRpm + slip * (wheelRpm - half) / (minimumRpm - half);
    return minimumRpm + slip;
}

VehicleEngine::Curve VehicleEngine::curveAt(f32 rpmNow) const {
    const f32 d = rpmNow - optimumRpm;
    const bool below = d < 0.0f;
    const f32 a = 1.0f / (below ? minimumRpm - optimumRpm : maximumRpm - optimumRpm);
    const f32 resistanceEnd = below ? resistanceFactorMinimumRpm : resistanceFactorMaximumRpm;
    const f32 torqueEnd = below ? torqueFactorMinimumRpm : torqueFactorMaximumRpm;
    return {((torqueEnd - 1.0f) * a * a * d * d + 1.0f) * torque,
            ((resistanceEnd - resistanceFactorOptimumRpm) * a * d + resistanceFactorOptimumRpm) * torque};
}

f32 VehicleEngine::torqueAt(f32 rpmNow, f32 wheelRpm, f32 accelerator) const {
    if (rpmNow >= maximumRpm) return -resistanceFactorMaximumRpm * torque;
    const Curve c = curveAt(rpmNow);
    // While the wheels turn the engine slower than its minimum the clutch
    // slips: the resistance is then a drag (dragAt), not a push.
    return accelerator * c.torque - (wheelRpm < minimumRpm ? 0.0f : c.resistance);
}

f32 VehicleEngine::dragAt(f32 rpmNow, f32 wheelRpm, f32 accelerator) const {
    // The engine's resistance holds the wheels through the slipping clutch
    // like a brake: it slows them whichever way they turn and holds them at
    // rest, but never turns them. Taken as a torque the wheels push against
    // (the wheels' RPM over the minimum, a bare number of newton metres), it
    // was a hundredth of the resistance and left a kart let go at a crawl
    // rolling on for metres, and down any slope. An engine that drives
    // through the clutch holds nothing back: the drag fades as the
    // accelerator goes down.
    if (rpmNow >= maximumRpm || wheelRpm >= minimumRpm) return 0.0f;
    return (1.0f - accelerator) * curveAt(rpmNow).resistance;
}
