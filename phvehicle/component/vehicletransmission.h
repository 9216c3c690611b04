#pragma once
// The gearbox: engine torque through the current ratio to the driven
// wheels, the RPM the wheels turn the engine at, and (unless the gearbox is
// manual) automatic shifts by RPM and speed with a clutch delay after each.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/time/splitreal.h"
#include "phvehicle/component/vehiclecomponent.h"
#include "phvehicle/component/vehiclesetups.h"

class VehicleTransmission : public VehicleComponent {
public:
    explicit VehicleTransmission(const VehicleTransmissionSetup& setup);

    void update() override;
    // The ratio of the current gear (negative in reverse).
    f32 currentRatio() const;

    u32 currentGear = 0;
    bool reverse = false;
    f32 rpmFromWheels = 0.0f;
    f32 totalDriveTorque = 0.0f;
    PhysicsArray<f32> driveTorque;
    // Per wheel, the engine's drag (never negative): it holds the wheel back
    // like a brake.
    PhysicsArray<f32> dragTorque;
    i32 wheelCount;
    PhysicsArray<f32> torqueRatio;
    f32 primaryRatio;
    f32 reverseRatio;
    f32 downShiftRpm;
    f32 upShiftRpm;
    f32 clutchDelayTime;
    SplitReal lastChange;
    bool clutchDelayActive = false;
    bool manualGearbox;
    // Set by the driver's controls with a manual gearbox.
    bool manualReverse = false;
    i32 gearCount;
    PhysicsArray<f32> gearRatio;
    PhysicsArray<f32> changeUpSpeed;
    PhysicsArray<f32> changeDownSpeed;

private:
    void shiftAutomatically();
};
