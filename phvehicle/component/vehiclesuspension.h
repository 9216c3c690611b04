#pragma once
// Suspension: a spring and a damper per wheel along the wheel's suspension
// direction, giving the force with which the wheel carries the chassis.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/math/vector4.h"
#include "phvehicle/component/vehiclecomponent.h"
#include "phvehicle/component/vehiclesetups.h"

class VehicleSuspension : public VehicleComponent {
public:
    explicit VehicleSuspension(const VehicleSuspensionSetup& setup);

    void update() override;

    PhysicsArray<f32> force;
    i32 wheelCount;
    PhysicsArray<Vector4> hardPoint;
    PhysicsArray<Vector4> direction;
    PhysicsArray<f32> restLength;
    PhysicsArray<f32> strength;
    PhysicsArray<f32> dampingRelaxation;
    PhysicsArray<f32> dampingCompression;
};
