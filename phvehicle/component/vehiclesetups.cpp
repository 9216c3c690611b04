/*
 * Gives each setup record's per-wheel and per-gear arrays the values that stand wherever the
 * configuration names none. The clamped count is stored first, and the arrays are filled from that
 * member, not from the constructor's argument, so a negative argument never reaches them.
 */
#include "phvehicle/component/vehiclesetups.h"

#include "phvehicle/component/vehiclearrays.h"

namespace {
i32 countOf(i32 n) { return n > 0 ? n : 0; }
}  // namespace

VehicleWheelsSetup::VehicleWheelsSetup(i32 wheels) : wheelCount(countOf(wheels)) {
    fillArray(axle, wheelCount, 0);
    fillArray(radius, wheelCount, 0.5f);
    fillArray(width, wheelCount, 0.3f);
    fillArray(friction, wheelCount, 1.0f);
    fillArray(viscosityFriction, wheelCount, 0.1f);
    fillArray(mass, wheelCount, 3.0f);
    fillArray<RigidBody*>(displayBody, wheelCount, nullptr);
}

VehicleSteeringSetup::VehicleSteeringSetup(i32 wheels) : wheelCount(countOf(wheels)) {
    fillArray<u8>(doesSteer, wheelCount, 0);
}

VehicleTransmissionSetup::VehicleTransmissionSetup(i32 wheels, i32 gears)
    : wheelCount(countOf(wheels)), gearCount(countOf(gears)) {
    fillArray(gearRatio, gearCount, 1.0f);
    // An equal split whose shares add up to 1: four wheels get 0.25 each. The test avoids dividing
    // by a count of 0.
    fillArray(torqueRatio, wheelCount, wheelCount > 0 ? 1.0f / static_cast<f32>(wheelCount) : 0.0f);
    // With 0 here and 10000 below, the gearbox's speed tests pass at ordinary forward speeds, so
    // RPM alone decides the shifts.
    fillArray(changeUpSpeed, gearCount, 0.0f);
    fillArray(changeDownSpeed, gearCount, 10000.0f);
}

VehicleBrakeSetup::VehicleBrakeSetup(i32 wheels) : wheelCount(countOf(wheels)) {
    fillArray(maxBrakingTorque, wheelCount, 0.0f);
    fillArray(minPedalInput, wheelCount, 1.1f);
    fillArray(minimumTime, wheelCount, 0.0f);
    fillArray<u8>(handbrake, wheelCount, 1);
}

VehicleSuspensionSetup::VehicleSuspensionSetup(i32 wheels) : wheelCount(countOf(wheels)) {
    fillArray(hardPoint, wheelCount, kZeroVector);
    fillArray(direction, wheelCount, kZeroVector);
    fillArray(restLength, wheelCount, 0.0f);
    fillArray(strength, wheelCount, 0.0f);
    fillArray(dampingCompression, wheelCount, 0.0f);
    fillArray(dampingRelaxation, wheelCount, 0.0f);
}
