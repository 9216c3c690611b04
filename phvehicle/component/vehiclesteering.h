#pragma once
// Steering: the driver's steering output times the maximum angle, reduced
// with the square of speed above the full-steering speed, for the wheels
// that steer.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phvehicle/component/vehiclecomponent.h"
#include "phvehicle/component/vehiclesetups.h"

class VehicleSteering : public VehicleComponent {
public:
    explicit VehicleSteering(const VehicleSteeringSetup& setup);

    // Takes the maximum angle, the full-steering speed and the steering
    // wheels again.
    void applySetup(const VehicleSteeringSetup& setup);
    void update() override;

    f32 currentAngle = 0.0f;
    PhysicsArray<f32> wheelAngle;
    i32 wheelCount;
    f32 maxAngle = 0.0f;
    f32 fullSteeringSpeed = 0.0f;
    PhysicsArray<u8> doesSteer;
};
