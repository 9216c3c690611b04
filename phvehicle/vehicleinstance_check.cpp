// Which vehicle setups can drive: every value the step divides by or
// indexes with is checked once, when the vehicle is built.
#include <cmath>

#include "phdynamics/world/rigidbody.h"
#include "phvehicle/component/vehiclebrake.h"
#include "phvehicle/component/vehiclechassis.h"
#include "phvehicle/component/vehicleengine.h"
#include "phvehicle/component/vehiclesteering.h"
#include "phvehicle/component/vehiclesuspension.h"
#include "phvehicle/component/vehicletransmission.h"
#include "phvehicle/component/vehiclewheels.h"
#include "phvehicle/vehicleinstance.h"

namespace {

// Below this the two axles count as one: the friction solver's steering and
// load split divide by their distance.
constexpr f32 kMinimumWheelBase = 1e-6f;

// NaN fails both tests and infinity fails the first, so neither can pass as a radius or a mass.
bool positive(f32 v) { return std::isfinite(v) && v > 0.0f; }

// The mean position of an axle's hard points along the chassis forward axis.
f32 axlePosition(const VehicleRaycastSetup& setup, i32 axle) {
    f32 sum = 0.0f;
    i32 count = 0;
    for (i32 i = 0; i < setup.wheels->wheelCount; ++i) {
        if (setup.wheels->axle[i] != axle) continue;
        sum += dot(setup.suspension->hardPoint[i], setup.chassis->forwardAxis);
        ++count;
    }
    // The axle must have at least one wheel, since count is the divisor. Hard points at 1.2 and
    // 1.4 along the axis give 1.3.
    return sum / static_cast<f32>(count);
}

}  // namespace

// Returns the text of the first check that fails, or null when all pass. The order matters:
// pointers are tested before they are followed, and wheel counts before arrays are indexed by
// them.
const char* VehicleInstance::checkSetup(const VehicleRaycastSetup& setup) {
    if (!setup.chassis || !setup.wheels || !setup.input || !setup.steering || !setup.engine || !setup.transmission ||
        !setup.brake || !setup.aerodynamics || !setup.suspension || !setup.chassisBody)
        return "a component or the chassis body is missing";
    if (setup.extraCount > 0 && !setup.extras) return "the extra components are missing";
    for (u32 i = 0; i < setup.extraCount; ++i)
        if (!setup.extras[i]) return "an extra component is missing";

    const VehicleWheels& wheels = *setup.wheels;
    const i32 n = wheels.wheelCount;
    // axlePosition walks the suspension's hard points with the wheel count of setup.wheels, so the
    // counts must match before it runs.
    if (setup.steering->wheelCount != n || setup.transmission->wheelCount != n || setup.brake->wheelCount != n ||
        setup.suspension->wheelCount != n)
        return "the components disagree on the number of wheels";
    if (wheels.axleCount != 2) return "the vehicle needs exactly two axles, 0 and 1";
    for (i32 i = 0; i < n; ++i)
        if (wheels.axle[i] < 0) return "a wheel has a negative axle index";
    if (wheels.wheelsPerAxle[0] < 1 || wheels.wheelsPerAxle[1] < 1) return "an axle has no wheel";
    for (i32 i = 0; i < n; ++i) {
        if (!positive(wheels.radius[i])) return "a wheel radius is not positive";
        if (!positive(wheels.records[i].mass)) return "a wheel mass is not positive";
    }

    if (!VehicleChassis::isValidCoordinateSystem(setup.chassis->coordinateSystem))
        return "the coordinate system is outside 0..11";
    if (!positive(setup.chassis->mass)) return "the chassis mass is not positive";
    // The absolute value lets either axle lie in front: means of 1.3 and -1.4 are 2.7 apart and
    // pass, while two axles both at 1.3 are refused.
    if (std::fabs(axlePosition(setup, 0) - axlePosition(setup, 1)) < kMinimumWheelBase)
        return "the axles are not apart along the forward axis";

    if (setup.transmission->gearCount < 1) return "the gearbox has no gear";
    const VehicleEngine& engine = *setup.engine;
    // Negating the whole condition also refuses NaN, because a comparison with NaN is false. Equal
    // values fail too: 1000, 5000, 5000 is refused.
    if (!(engine.minimumRpm < engine.optimumRpm && engine.optimumRpm < engine.maximumRpm))
        return "the RPMs are not minimum < optimum < maximum";
    return nullptr;
}
