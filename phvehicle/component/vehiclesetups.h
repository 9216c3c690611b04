#pragma once
// The setup records from which the vehicle's components are built: one per
// section of the vehicle configuration, filled by the engine's reader over
// these defaults. Values without a default start at 0. A negative wheel or
// gear count counts as 0.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsroot.h"

class RigidBody;

// Section "Wheel".
struct VehicleWheelsSetup : PhysicsRoot {
    explicit VehicleWheelsSetup(i32 wheelCount);

    i32 wheelCount;
    PhysicsArray<i32> axle;             // "Wheel%dAttachedToAxle" 0
    PhysicsArray<f32> radius;           // "Wheel%dRadius" 0.5
    PhysicsArray<f32> width;            // "Wheel%dWidth" 0.3
    PhysicsArray<f32> friction;         // "Wheel%dFriction" 1.0
    PhysicsArray<f32> viscosityFriction;  // "Wheel%dViscosityFriction" 0.1
    PhysicsArray<f32> mass;             // "Wheel%dMass" 3.0
    PhysicsArray<RigidBody*> displayBody;  // filled by the engine
};

// Section "Chassis".
struct VehicleChassisSetup : PhysicsRoot {
    i32 coordinateSystem = 0;  // "CoordinateSystem", 0..11
    f32 mass = 1000.0f;        // "Mass"
};

// Section "Steering".
struct VehicleSteeringSetup : PhysicsRoot {
    explicit VehicleSteeringSetup(i32 wheelCount);

    i32 wheelCount;
    f32 maxSteeringAngle = 0.0f;           // "MaxSteeringAngle", radians
    f32 maxSpeedFullSteeringAngle = 0.0f;  // "MaxSpeedFullSteeringAngle", m/s
    PhysicsArray<u8> doesSteer;            // "Wheel%dDoesSteer" 0
};

// Section "Engine".
struct VehicleEngineSetup : PhysicsRoot {
    f32 minimumRpm = 1000.0f;
    f32 optimumRpm = 4000.0f;
    f32 maximumRpm = 6000.0f;
    f32 torque = 800.0f;
    f32 torqueFactorMinimumRpm = 1.0f;
    f32 torqueFactorMaximumRpm = 1.0f;
    f32 resistanceFactorMinimumRpm = 0.0f;
    f32 resistanceFactorOptimumRpm = 0.0f;
    f32 resistanceFactorMaximumRpm = 0.0f;
    f32 clutchSlipRpm = 2000.0f;
};

// Section "Transmission".
struct VehicleTransmissionSetup : PhysicsRoot {
    VehicleTransmissionSetup(i32 wheelCount, i32 gearCount);

    i32 wheelCount;
    i32 gearCount;  // "NumberOfGears"
    f32 downShiftRpm = 0.0f;
    f32 upShiftRpm = 0.0f;
    f32 primaryTransmissionRatio = 0.0f;
    f32 clutchDelayTime = 0.0f;
    f32 reverseGearRatio = 0.0f;
    u8 manualGearbox = 0;
    PhysicsArray<f32> gearRatio;        // "Gear%dRatio" 1.0, from 0
    PhysicsArray<f32> torqueRatio;      // "Wheel%dTorqueRatio" 1 / wheel count
    PhysicsArray<f32> changeUpSpeed;    // "ChangupSpeed%d" 0.0, key from 1
    PhysicsArray<f32> changeDownSpeed;  // "ChangdownSpeed%d" 10000.0, key from 1
};

// Section "Brake".
struct VehicleBrakeSetup : PhysicsRoot {
    explicit VehicleBrakeSetup(i32 wheelCount);

    i32 wheelCount;
    PhysicsArray<f32> maxBrakingTorque;  // "Wheel%dMaxBrakingTorque" 0
    PhysicsArray<f32> minPedalInput;     // "Wheel%dMinPedalInput" 1.1
    PhysicsArray<f32> minimumTime;       // "Wheel%dMinimumTime" 0
    // "Wheel%dIsConnectedToHandbrake": any value but 0 connects the wheel;
    // connected by default.
    PhysicsArray<u8> handbrake;
};

// Section "Suspension"; the geometry comes from the vehicle's layout scene.
struct VehicleSuspensionSetup : PhysicsRoot {
    explicit VehicleSuspensionSetup(i32 wheelCount);

    i32 wheelCount;
    PhysicsArray<Vector4> hardPoint;  // chassis frame
    PhysicsArray<Vector4> direction;  // chassis frame, unit
    PhysicsArray<f32> restLength;
    PhysicsArray<f32> strength;            // "Wheel%dStrength"
    PhysicsArray<f32> dampingCompression;  // "Wheel%dDampingCompression"
    PhysicsArray<f32> dampingRelaxation;   // "Wheel%dDampingRelaxation"
};

// Section "Aerodynamics".
struct VehicleAerodynamicsSetup : PhysicsRoot {
    f32 airDensity = 0.0f;
    f32 frontalArea = 0.0f;
    f32 dragCoefficient = 0.0f;
    f32 liftCoefficient = 0.0f;
    Vector4 extraGravity;  // "ExtraGravityX/Y/Z"
};

// Section "AngularVelocityDamper".
struct VehicleAngularVelocityDamperSetup : PhysicsRoot {
    f32 normalSpinDamping = 0.0f;
    f32 collisionSpinDamping = 0.0f;
    f32 collisionThreshold = 1.0f;
};

// No section: the engine's steering curve and the gearbox's auto-reverse.
struct VehicleInputSetup : PhysicsRoot {
    f32 slopeChangePoint = 0.7f;
    f32 slope = 0.5f;
    f32 deadZone = 0.0f;
    // Set when "ManualGearbox" is 0 and "AutoReverse" is on.
    u8 autoReverse = 0;
};
