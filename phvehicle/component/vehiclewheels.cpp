/*
 * Copies the wheel setup into the component, counts the wheels on each axle, and hands wheel
 * transforms on to the display bodies.
 */
#include "phvehicle/component/vehiclewheels.h"

#include "phdynamics/world/rigidbody.h"
#include "phvehicle/component/vehiclearrays.h"

VehicleWheels::VehicleWheels(const VehicleWheelsSetup& setup) { applySetup(setup); }

void VehicleWheels::applySetup(const VehicleWheelsSetup& setup) {
    // The records must have their size before the loop below writes each mass into them.
    if (records.getSize() != setup.wheelCount) fillArray(records, setup.wheelCount, WheelRecord{});
    wheelCount = setup.wheelCount;
    copyArray(radius, setup.radius);
    copyArray(width, setup.width);
    copyArray(friction, setup.friction);
    copyArray(viscosityFriction, setup.viscosityFriction);
    copyArray(axle, setup.axle);
    copyArray(displayBody, setup.displayBody);
    axleCount = 0;
    for (i32 i = 0; i < wheelCount; ++i) {
        records[i].mass = setup.mass[i];
        if (axle[i] + 1 > axleCount) axleCount = axle[i] + 1;
    }
    // A wild index makes no room for axles without wheels (such a vehicle
    // is refused when it is built).
    fillArray(wheelsPerAxle, axleCount < wheelCount ? axleCount : wheelCount, 0);
    // Axles 0, 0, 1, 1 give two entries of 2. With four wheels, an index of 9 makes axleCount 10
    // but leaves four entries, and that wheel is not counted.
    for (i32 i = 0; i < wheelCount; ++i)
        if (axle[i] >= 0 && axle[i] < wheelsPerAxle.getSize()) ++wheelsPerAxle[axle[i]];
}

// Wheels without a display body are skipped.
void VehicleWheels::updateWheelBodies() {
    for (i32 i = 0; i < wheelCount; ++i)
        if (displayBody[i]) displayBody[i]->setTransform(records[i].transform);
}
