/*
 * Shrinks the chassis body's spin in place once per update, at one of two rates.
 */
#include "phvehicle/component/vehicleangularvelocitydamper.h"

#include <cmath>

#include "phdynamics/world/rigidbody.h"
#include "phvehicle/vehicleinstance.h"

VehicleAngularVelocityDamper::VehicleAngularVelocityDamper(const VehicleAngularVelocityDamperSetup& setup)
    : normalSpinDamping(setup.normalSpinDamping),
      collisionSpinDamping(setup.collisionSpinDamping),
      collisionThreshold(setup.collisionThreshold) {}

void VehicleAngularVelocityDamper::update(VehicleInstance& instance) {
    Vector4& spin = instance.chassisBody->angularVelocity;
    const f32 damping = length(spin) <= collisionThreshold ? normalSpinDamping : collisionSpinDamping;
    // The exponential never flips the spin for a damping of 0 or more, and two half steps at one
    // rate equal a full step.
    spin *= std::exp(-damping * instance.dt);
}
