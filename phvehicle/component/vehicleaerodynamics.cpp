/*
 * Sums drag, lift and extra gravity into one world-space force from the chassis's forward speed.
 */
#include "phvehicle/component/vehicleaerodynamics.h"

#include <cmath>

#include "phvehicle/component/vehiclechassis.h"
#include "phvehicle/vehicleinstance.h"

VehicleAerodynamics::VehicleAerodynamics(const VehicleAerodynamicsSetup& setup)
    : airDensity(setup.airDensity),
      frontalArea(setup.frontalArea),
      dragCoefficient(setup.dragCoefficient),
      liftCoefficient(setup.liftCoefficient),
      extraGravity(setup.extraGravity) {}

void VehicleAerodynamics::update() {
    const VehicleChassis& chassis = *owner->chassis;
    const f32 s = chassis.forwardSpeed();
    const f32 pressure = 0.5f * airDensity * frontalArea;
    // s * |s| keeps the sign of the speed, so drag also opposes reversing: s = -10 gives -100 and
    // a forward push. Lift uses s * s and ignores direction.
    force = chassis.worldForward() * (-pressure * dragCoefficient * s * std::fabs(s)) +
            chassis.worldUp() * (pressure * liftCoefficient * s * s) + extraGravity * chassis.mass;
    torque.setZero();
}
