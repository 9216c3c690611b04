#pragma once
// Friction between a vehicle's two axles and the ground. Each step the
// vehicle condenses its wheels into one record per axle; the solver applies
// side and forward friction impulses to the chassis, limited per axle by a
// friction circle, and leaves per axle the slip velocity that turns the
// wheels, a skid value and the side force.
#include "base/types.h"
#include "phbase/math/vector4.h"

class RigidBody;

struct AxleFrictionRecord {
    // Weighted mean of the wheels' contact points, world space.
    Vector4 contactPoint;
    Vector4 sideDirection;
    // The rolling direction.
    Vector4 forwardDirection;
    // Weighted means of wheel friction x surface friction and of viscosity
    // friction.
    f32 friction = 0.0f;
    f32 viscosityFriction = 0.0f;
    // The axle's load: the sum of its wheels' suspension forces.
    f32 suspensionForce = 0.0f;
    // Sum of drive torque / radius over the wheels.
    f32 driveTorque = 0.0f;
    // Sum of (brake torque + engine drag) / radius over the wheels, never
    // negative: what only ever slows the wheels and holds them at rest.
    f32 holdTorque = 0.0f;
    f32 wheelMass = 0.0f;
    bool locked = false;
    // A wheel of the axle is braked.
    bool braked = false;
};

struct AxleFrictionResult {
    // Wheel surface speed less ground speed; carried from step to step.
    f32 slipVelocity = 0.0f;
    f32 skid = 0.0f;
    // The side impulse of the last solve over its step length.
    f32 sideForce = 0.0f;
    // Applied to the chassis at the start of the next solve.
    f32 forwardImpulse = 0.0f;
};

// The vehicle's values as of one solve.
struct AxleFrictionVehicleValues {
    RigidBody* chassisBody;
    RigidBody* groundBody;
    i32 upAxis, forwardAxis, sideAxis;
    f32 pitchFactorTorque, rollFactorTorque, yawFactorTorque;
    f32 frictionEqualiser;
    f32 extraAngularImpulseFactor;
    f32 steeringAngle;
    f32 extraTorqueFactor;
    f32 steeringInput;
};

// What the solver keeps between solves, with its copy of the inputs.
struct AxleFrictionBlock {
    static constexpr int AXLES = 2;

    AxleFrictionRecord axles[AXLES];
    AxleFrictionVehicleValues vehicle;
    AxleFrictionResult results[AXLES];
    // steeringAngle x extraAngularImpulseFactor as of the last steering kick.
    f32 lastSteeringTerm = 0.0f;
    // Along the chassis forward axis from axle 1's contact point to axle 0's,
    // as the last solve measured it.
    f32 wheelBase = 1000000.0f;
};

class AxleFrictionSolver {
public:
    // The vehicle must have two axles; the block holds two.
    explicit AxleFrictionSolver(u32 axleCount);
    ~AxleFrictionSolver();
    AxleFrictionSolver(const AxleFrictionSolver&) = delete;
    AxleFrictionSolver& operator=(const AxleFrictionSolver&) = delete;

    // One step of dt seconds over the records. Nothing happens without a
    // block, a chassis or a positive dt.
    void solve(f32 dt);

    // Slip velocity, skid and side force of an axle (0 for a missing one).
    f32 getResult0(u32 axle) const;
    f32 getResult1(u32 axle) const;
    f32 getResult2(u32 axle) const;

    f32 steeringAngle = 0.0f;
    f32 steeringInput = 0.0f;
    // One per axle, filled by the vehicle each step.
    AxleFrictionRecord* records = nullptr;
    u32 axleCount;
    RigidBody* chassisBody = nullptr;
    // Always null: the ground counts as immovable.
    RigidBody* groundBody = nullptr;
    i32 upAxis = 1, forwardAxis = 2, sideAxis = 0;
    f32 pitchFactorTorque = 0.0f;
    f32 rollFactorTorque = 0.0f;
    f32 yawFactorTorque = 0.0f;
    f32 frictionEqualiser = 0.0f;
    f32 extraAngularImpulseFactor = 0.0f;
    f32 extraTorqueFactor = 0.0f;
    AxleFrictionBlock* block = nullptr;

private:
    const AxleFrictionResult* result(u32 axle) const;
};
