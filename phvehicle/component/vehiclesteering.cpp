/*
 * Turns the driver's steering output into one angle per wheel, from the steering the input
 * component last worked out and the chassis's current forward speed.
 */
#include "phvehicle/component/vehiclesteering.h"

#include "phvehicle/component/vehiclearrays.h"
#include "phvehicle/component/vehiclechassis.h"
#include "phvehicle/component/vehicleinputcomponent.h"
#include "phvehicle/vehicleinstance.h"

VehicleSteering::VehicleSteering(const VehicleSteeringSetup& setup) : wheelCount(setup.wheelCount) {
    fillArray(wheelAngle, wheelCount, 0.0f);
    applySetup(setup);
}

void VehicleSteering::applySetup(const VehicleSteeringSetup& setup) {
    maxAngle = setup.maxSteeringAngle;
    fullSteeringSpeed = setup.maxSpeedFullSteeringAngle;
    copyArray(doesSteer, setup.doesSteer);
}

void VehicleSteering::update() {
    f32 angle = owner->input->steering * maxAngle;
    const f32 speed = owner->chassis->forwardSpeed();
    // At rest (and in reverse) the full angle applies: the reduction would
    // divide by a speed of 0.
    if (speed > 0.0f && speed >= fullSteeringSpeed) {
        // At twice the full-steering speed the ratio is 0.5, which leaves a quarter of the angle.
        const f32 ratio = fullSteeringSpeed / speed;
        angle *= ratio * ratio;
    }
    currentAngle = angle;
    // Checks both sizes because applySetup replaces doesSteer but leaves wheelCount and wheelAngle
    // alone.
    for (i32 i = 0; i < wheelCount && i < doesSteer.getSize(); ++i) wheelAngle[i] = doesSteer[i] ? angle : 0.0f;
}
