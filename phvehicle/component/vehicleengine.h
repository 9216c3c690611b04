#pragma once
// The engine: its RPM from the wheels (with the clutch slipping below the
// minimum RPM) and its torque from a curve around the optimum RPM, less its
// resistance; while the clutch slips the resistance is a drag that holds the
// wheels. Above the maximum RPM it only brakes.
#include "base/types.h"
#include "phvehicle/component/vehiclecomponent.h"
#include "phvehicle/component/vehiclesetups.h"

class VehicleEngine : public VehicleComponent {
public:
    explicit VehicleEngine(const VehicleEngineSetup& setup);

    void update() override;
    // The RPM the engine turns at when the wheels turn it at wheelRpm.
    f32 rpmFor(f32 wheelRpm, f32 accelerator) const;
    // The torque at rpm; wheelRpm is the RPM the wheels turn the engine at.
    f32 torqueAt(f32 rpm, f32 wheelRpm, f32 accelerator) const;
    // The resistance that only holds the wheels back, while the clutch slips
    // and less as the accelerator goes down (0 otherwise, when the
    // resistance is part of the torque).
    f32 dragAt(f32 rpm, f32 wheelRpm, f32 accelerator) const;

    f32 torqueOutput = 0.0f;
    f32 dragTorque = 0.0f;
    f32 rpm = 0.0f;
    f32 clutchSlipRpm;
    f32 minimumRpm;
    f32 optimumRpm;
    f32 maximumRpm;
    f32 torque;
    f32 torqueFactorMinimumRpm;
    f32 torqueFactorMaximumRpm;
    f32 resistanceFactorMinimumRpm;
    f32 resistanceFactorOptimumRpm;
    f32 resistanceFactorMaximumRpm;

private:
    struct Curve {
        f32 torque, resistance;
    };
    // The full-throttle torque and the resistance at rpm (below the maximum).
    Curve curveAt(f32 rpm) const;
};
