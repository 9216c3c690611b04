#pragma once
// The chassis as the components see it: its axes in its own frame (from the
// coordinate-system index), and its pose, velocities and mass as of this
// step.
#include "base/types.h"
#include "phbase/math/transform.h"
#include "phbase/math/vector4.h"
#include "phvehicle/component/vehiclecomponent.h"
#include "phvehicle/component/vehiclesetups.h"

class VehicleChassis : public VehicleComponent {
public:
    // An index outside 0..11 leaves the axes zero; such a vehicle is refused
    // when it is built.
    explicit VehicleChassis(const VehicleChassisSetup& setup);

    static bool isValidCoordinateSystem(i32 index) { return index >= 0 && index < 12; }

    Vector4 worldForward() const { return toWorld(forwardAxis); }
    Vector4 worldUp() const { return toWorld(upAxis); }
    // The chassis velocity along its forward axis.
    f32 forwardSpeed() const { return dot(worldForward(), linearVelocity); }

    i32 coordinateSystem;
    Vector4 forwardAxis;
    Vector4 upAxis;
    Vector4 sideAxis;
    Transform transform = kIdentityTransform;
    Vector4 linearVelocity;
    Vector4 angularVelocity;
    f32 mass;

private:
    Vector4 toWorld(const Vector4& v) const {
        Vector4 out;
        transform.rotateVector(out, v);
        return out;
    }
};
