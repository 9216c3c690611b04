#pragma once
// Air drag against the forward motion, lift with the square of speed, and an
// extra gravity that presses the chassis down.
#include "base/types.h"
#include "phbase/math/vector4.h"
#include "phvehicle/component/vehiclecomponent.h"
#include "phvehicle/component/vehiclesetups.h"

class VehicleAerodynamics : public VehicleComponent {
public:
    explicit VehicleAerodynamics(const VehicleAerodynamicsSetup& setup);

    void update() override;

    Vector4 force;
    // Always zero.
    Vector4 torque;
    f32 airDensity;
    f32 frontalArea;
    f32 dragCoefficient;
    f32 liftCoefficient;
    Vector4 extraGravity;
};
