#pragma once
// The driver's controls as the vehicle reads them: pedal into accelerator
// and brake (swapped while reversing with auto-reverse), the steering curve
// with its dead zone and two slopes, the handbrake, and the reverse request.
#include "base/types.h"
#include "phvehicle/component/vehiclecomponent.h"
#include "phvehicle/component/vehiclesetups.h"

class VehicleInputComponent : public VehicleComponent {
public:
    explicit VehicleInputComponent(const VehicleInputSetup& setup);

    void update() override;
    // The steering output for a raw steering input.
    f32 steeringCurve(f32 raw) const;

    f32 accelerator = 0.0f;
    f32 brake = 0.0f;
    f32 steering = 0.0f;
    bool handbrake = false;
    bool reverseRequest = false;
    // Written by the engine each frame: steering -1..1; pedal negative to
    // accelerate, positive to brake.
    f32 rawSteering = 0.0f;
    f32 rawPedal = 0.0f;
    bool rawHandbrake = false;
    bool rawReverseButton = false;
    f32 slopeChangePoint;
    f32 slope;
    f32 secondSlope;
    f32 offset;
    f32 deadZone;
    bool autoReverse;
};
