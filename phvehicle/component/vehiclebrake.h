#pragma once
// Brakes: torque against each wheel's spin from the brake pedal; the
// handbrake locks the wheels connected to it, and a pedal held hard enough
// for long enough locks a wheel too.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/time/splitreal.h"
#include "phvehicle/component/vehiclecomponent.h"
#include "phvehicle/component/vehiclesetups.h"

class VehicleBrake : public VehicleComponent {
public:
    explicit VehicleBrake(const VehicleBrakeSetup& setup);

    void update() override;

    PhysicsArray<f32> torque;
    PhysicsArray<u8> locked;
    i32 wheelCount;
    PhysicsArray<f32> maxBrakingTorque;
    PhysicsArray<f32> minPedalInput;
    PhysicsArray<f32> minimumTime;
    // Non-zero: the wheel is connected to the handbrake.
    PhysicsArray<u8> handbrake;
    // When the pedal went past the wheel's minimum input; zero time while
    // it has not.
    PhysicsArray<SplitReal> timer;
};
