#include "phvehicle/component/vehicleinputcomponent.h"

#include <algorithm>
#include <cmath>

#include "phvehicle/component/vehiclechassis.h"
#include "phvehicle/component/vehicletransmission.h"
#include "phvehicle/vehicleinstance.h"

namespace {
// Below 5 km/h a braking driver may change between forward and reverse.
constexpr f32 kSlowSpeed = 1.388889f;
// Slower than this along its forward axis a kart has stopped rolling.
constexpr f32 kStoppedSpeed = 0.05f;
}  // namespace

VehicleInputComponent::VehicleInputComponent(const VehicleInputSetup& setup)
    : slopeChangePoint(setup.slopeChangePoint),
      slope(setup.slope),
      offset((setup.slopeChangePoint - setup.deadZone) * setup.slope),
      deadZone(setup.deadZone),
      autoReverse(setup.autoReverse != 0) {
    // The second slope takes the curve to 1 at full input.
    secondSlope = (1.0f - offset) / (1.0f - slopeChangePoint);
}

f32 VehicleInputComponent::steeringCurve(f32 raw) const {
    const f32 a = std::fabs(raw);
    if (a < deadZone) return 0.0f;
    const f32 sign = raw > 0.0f ? 1.0f : -1.0f;
    if (a < slopeChangePoint) return sign * (a - deadZone) * slope;
    return sign * ((a - slopeChangePoint) * secondSlope + offset);
}

void VehicleInputComponent::update() {
    const bool reversing = owner->transmission->reverse;
    if (autoReverse && reversing) {
        accelerator = std::max(rawPedal, 0.0f);
        brake = std::max(-rawPedal, 0.0f);
    } else {
        accelerator = std::max(-rawPedal, 0.0f);
        brake = std::max(rawPedal, 0.0f);
    }
    steering = steeringCurve(rawSteering);
    handbrake = rawHandbrake;
    if (!autoReverse) {
        reverseRequest = rawReverseButton;
        return;
    }
    const bool slow = length(owner->chassis->linearVelocity) < kSlowSpeed;
    const bool braking = rawPedal > 0.1f;
    // The gearbox changes direction only once the kart has stopped rolling
    // the old way: the brake pedal brakes down to rest and then backs the
    // kart up. Turned into the reverse throttle at 5 km/h, it spun the wheels
    // backwards under a kart still rolling forwards, and a kart let go at a
    // crawl was thrown backwards by its spinning wheels (the same forwards
    // for the other pedal in reverse).
    const f32 forward = owner->chassis->forwardSpeed();
    reverseRequest = reversing ? (!slow || braking || forward < -kStoppedSpeed)
                               : (slow && braking && forward <= kStoppedSpeed);
}
