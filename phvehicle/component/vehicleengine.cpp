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
}

f32 VehicleEngine::rpmFor(f32 wheelRpm, f32 accelerator) const {
    if (wheelRpm >= minimumRpm) return wheelRpm;
    const f32 slip = accelerator * clutchSlipRpm;
    const f32 half = minimumRpm * 0.5f;
    if (wheelRpm >= half) return minimumRpm + slip * (wheelRpm - half) / (minimumRpm - half);
    return minimumRpm + slip;
}

f32 VehicleEngine::torqueAt(f32 rpmNow, f32 wheelRpm, f32 accelerator) const {
    if (rpmNow >= maximumRpm) return -resistanceFactorMaximumRpm * torque;
    const f32 d = rpmNow - optimumRpm;
    const bool below = d < 0.0f;
    const f32 a = 1.0f / (below ? minimumRpm - optimumRpm : maximumRpm - optimumRpm);
    const f32 resistanceEnd = below ? resistanceFactorMinimumRpm : resistanceFactorMaximumRpm;
    const f32 torqueEnd = below ? torqueFactorMinimumRpm : torqueFactorMaximumRpm;
    const f32 resistance = ((resistanceEnd - resistanceFactorOptimumRpm) * a * d + resistanceFactorOptimumRpm) * torque;
    const f32 curve = ((torqueEnd - 1.0f) * a * a * d * d + 1.0f) * torque;
    // While the wheels turn the engine slower than its minimum, the clutch
    // slips and the resistance is the wheels' share of the minimum.
    const f32 loss = wheelRpm < minimumRpm ? wheelRpm / minimumRpm : resistance;
    return accelerator * curve - loss;
}
