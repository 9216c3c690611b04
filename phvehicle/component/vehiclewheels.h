#pragma once
// The wheels: per-wheel geometry and friction, the axles they sit on, and the
// record each wheel's ray, suspension and friction fill every step.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/math/transform.h"
#include "phbase/math/vector4.h"
#include "phvehicle/component/vehiclecomponent.h"
#include "phvehicle/component/vehiclesetups.h"

struct WheelRecord {
    // The translation is the wheel centre.
    Transform transform = kIdentityTransform;
    Vector4 contactPointVelocity;
    f32 mass = 0.0f;
    bool inContact = false;
    Vector4 contactPoint;
    // Points back against the ray.
    Vector4 contactNormal;
    f32 surfaceFriction = 0.0f;
    f32 spinRate = 0.0f;
    f32 spinAngle = 0.0f;
    // The friction outputs of the wheel's axle: skid value, side force and
    // slip velocity (which turns the wheel faster or slower than the ground).
    f32 skid = 0.0f;
    f32 sideForce = 0.0f;
    f32 slipVelocity = 0.0f;
};

class VehicleWheels : public VehicleComponent {
public:
    explicit VehicleWheels(const VehicleWheelsSetup& setup);

    // Takes the setup's wheel values again (the records keep their state
    // unless the wheel count changed) and recounts the axles.
    void applySetup(const VehicleWheelsSetup& setup);
    // Places each wheel's display body on its wheel.
    virtual void updateWheelBodies();

    i32 wheelCount = 0;
    PhysicsArray<f32> radius;
    PhysicsArray<f32> width;
    PhysicsArray<f32> friction;
    PhysicsArray<f32> viscosityFriction;
    PhysicsArray<i32> axle;
    // 1 + the largest axle index (0 without wheels).
    i32 axleCount = 0;
    // Wheels on each axle (at most one entry per wheel); a wheel with a
    // negative or wild axle index is on none.
    PhysicsArray<i32> wheelsPerAxle;
    PhysicsArray<WheelRecord> records;
    PhysicsArray<RigidBody*> displayBody;
};
