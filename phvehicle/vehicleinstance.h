#pragma once
// A raycast vehicle: one chassis body whose wheels are rays cast from the
// suspension hard points. The instance owns the components built from the
// vehicle's configuration and, once per step, casts the wheel rays, runs
// the components, pushes the chassis with suspension and aerodynamic forces
// and lets the axle friction solver grip the ground.
#include <array>

#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/object/physicsroot.h"
#include "phbase/time/splitreal.h"
#include "phvehicle/friction/axlefrictionsolver.h"
#include "phvehicle/vehicleraycollector.h"

class RigidBody;
class VehicleAerodynamics;
class VehicleBrake;
class VehicleChassis;
class VehicleComponent;
class VehicleEngine;
class VehicleExtraComponent;
class VehicleInputComponent;
class VehicleSteering;
class VehicleSuspension;
class VehicleTransmission;
class VehicleWheels;

// What the engine gathers to build a vehicle instance.
struct VehicleRaycastSetup {
    VehicleChassis* chassis = nullptr;
    VehicleWheels* wheels = nullptr;
    VehicleInputComponent* input = nullptr;
    VehicleSteering* steering = nullptr;
    VehicleEngine* engine = nullptr;
    VehicleTransmission* transmission = nullptr;
    VehicleBrake* brake = nullptr;
    VehicleAerodynamics* aerodynamics = nullptr;
    VehicleSuspension* suspension = nullptr;
    u32 extraCount = 0;
    RigidBody* chassisBody = nullptr;
    VehicleRaycastHandler* raycastHandler = nullptr;
    VehicleExtraComponent** extras = nullptr;
    // Section "RaycastVehicle".
    f32 frictionEqualiser = 0.0f;
    f32 rollFactorTorque = 0.0f;
    f32 pitchFactorTorque = 0.0f;
    f32 yawFactorTorque = 0.0f;
    f32 extraTorqueFactor = 0.0f;
    f32 extraAngularImpulseFactor = 0.0f;
    f32 yawInertia = 1.0f;
    f32 rollInertia = 1.0f;
    f32 pitchInertia = 1.0f;
};

class VehicleInstance : public PhysicsRoot {
public:
    // Null when the setup cannot make a vehicle that drives (see
    // checkSetup); the components then stay the caller's.
    static VehicleInstance* create(const VehicleRaycastSetup& setup);
    // Null for a setup that makes a sound vehicle, else why not: every
    // component present with the same wheel count; exactly two axles, 0
    // and 1, each with a wheel, apart along the forward axis; positive
    // radii and wheel masses; a coordinate system 0..11; a positive chassis
    // mass; at least one gear; minimum < optimum < maximum RPM.
    static const char* checkSetup(const VehicleRaycastSetup& setup);

    // Takes over the setup's components. Build through create, which checks
    // the setup first: this constructor relies on a checked one.
    explicit VehicleInstance(const VehicleRaycastSetup& setup);
    // Deletes the components, the extra components and the solver.
    ~VehicleInstance() override;

    // One step ending at time, dt seconds long: rays, components, friction,
    // display wheels.
    void step(SplitReal time, f32 dt);
    // Casts the wheel rays and places the wheels on what they hit.
    virtual void updateBodies();
    // Suspension, aerodynamics and extra components on the chassis, then
    // the axle friction.
    virtual void applyFriction();

    SplitReal time;
    f32 dt = 1.0f;
    f32 invDt = 1.0f;
    VehicleWheels* wheels;
    VehicleChassis* chassis;
    VehicleInputComponent* input;
    VehicleSteering* steering;
    VehicleEngine* engine;
    VehicleTransmission* transmission;
    VehicleBrake* brake;
    VehicleSuspension* suspension;
    VehicleAerodynamics* aerodynamics;
    VehicleRaycastHandler* raycastHandler;
    AxleFrictionSolver frictionSolver;
    PhysicsArray<VehicleExtraComponent*> extras;
    RigidBody* chassisBody;
    bool frictionSolverEnabled = true;

private:
    // The nine components in the order they update.
    std::array<VehicleComponent*, 9> components() const;
    void setupAxes(const VehicleRaycastSetup& setup);
    void placeWheel(i32 wheel, const VehicleRayQuery& ray);

    // One query per wheel, reused every step.
    PhysicsArray<VehicleRayQuery*> m_rays;
    VehicleRayCollector m_collector;
};
