#pragma once
// Damps the chassis's spin: gently while it turns slowly, with the collision
// damping once it spins faster than the threshold.
#include "base/types.h"
#include "phvehicle/component/vehiclecomponent.h"
#include "phvehicle/component/vehiclesetups.h"

class VehicleAngularVelocityDamper : public VehicleExtraComponent {
public:
    explicit VehicleAngularVelocityDamper(const VehicleAngularVelocityDamperSetup& setup);

    void update(VehicleInstance& instance) override;

    f32 normalSpinDamping;
    f32 collisionSpinDamping;
    f32 collisionThreshold;
};
