/*
 * Works out how hard each wheel pushes the chassis, from the hard point carried into the world and
 * the wheel's record. The record's position, contact normal and contact velocity are inputs, so
 * they must be filled in before update runs. The result is left in force, one entry per wheel.
 */
#include "phvehicle/component/vehiclesuspension.h"

#include <cmath>

#include "phvehicle/component/vehiclearrays.h"
#include "phvehicle/component/vehiclechassis.h"
#include "phvehicle/component/vehiclewheels.h"
#include "phvehicle/vehicleinstance.h"

namespace {
// The spring's lean toward the ground normal never goes below this, so a
// normal at right angles to the suspension gives a finite force.
constexpr f32 kMinimumCosine = 0.01f;
}  // namespace

VehicleSuspension::VehicleSuspension(const VehicleSuspensionSetup& setup) : wheelCount(setup.wheelCount) {
    fillArray(force, wheelCount, 0.0f);
    copyArray(hardPoint, setup.hardPoint);
    copyArray(direction, setup.direction);
    copyArray(restLength, setup.restLength);
    copyArray(strength, setup.strength);
    copyArray(dampingRelaxation, setup.dampingRelaxation);
    copyArray(dampingCompression, setup.dampingCompression);
}

void VehicleSuspension::update() {
    const VehicleChassis& chassis = *owner->chassis;
    for (i32 i = 0; i < wheelCount; ++i) {
        WheelRecord& wheel = owner->wheels->records[i];
        Vector4 point, dir;
        chassis.transform.transformPoint(point, hardPoint[i]);
        chassis.transform.rotateVector(dir, direction[i]);
        // Distance of the wheel centre from the hard point along the suspension: 0.2 with a rest
        // length of 0.3 is a compression of 0.1.
        const f32 currentLength = dot(dir, wheel.transform.getTranslation() - point);
        if (currentLength < 0.0f) wheel.transform.setTranslation(point);
        const f32 compression = restLength[i] - currentLength;

        // 1 when the ground normal points straight back along the suspension; at 0.5 the spring
        // term doubles.
        f32 c = -dot(dir, wheel.contactNormal);
        if (std::fabs(c) < kMinimumCosine) c = c < 0.0f ? -kMinimumCosine : kMinimumCosine;
        const f32 spring = compression / c * strength[i];

        // Velocity of the chassis at the hard point, so its turning counts as well as its travel.
        const Vector4 chassisVelocity =
            chassis.linearVelocity + cross(chassis.angularVelocity, point - chassis.transform.getTranslation());
        const f32 relativeSpeed = compression * dot(dir, wheel.contactPointVelocity - chassisVelocity);
        const f32 damping = relativeSpeed > 0.0f ? dampingCompression[i] : dampingRelaxation[i];
        // Spring and damping are per unit of chassis mass. A negative sum becomes 0 below, since a
        // wheel cannot pull the chassis down.
        const f32 f = chassis.mass * (spring - relativeSpeed * damping);
        force[i] = f > 0.0f ? f : 0.0f;
    }
}
