/*
 * Turns a set of plain numbers into a complete kart for tests. KartSetups fills every component
 * setup with working defaults, a test may then change some of them, and buildKartComponents()
 * creates the components from the result. PrimitiveRaycastHandler supplies the ground by casting
 * the wheel rays against a list the test fills. Changes to the setups have to come before the
 * build.
 */
#pragma once
// The sample kart (data/Karts/Test/Kart.cfg and its layout scene, the hard
// points at the height of the centre of mass) built the way the engine
// builds one, for the vehicle tests and benchmarks. Coordinate system 6:
// forward +z, up +y, side -x.
#include <vector>

#include "phcollide/primitive.h"
#include "phvehicle/component/vehicleaerodynamics.h"
#include "phvehicle/component/vehicleangularvelocitydamper.h"
#include "phvehicle/component/vehiclebrake.h"
#include "phvehicle/component/vehiclechassis.h"
#include "phvehicle/component/vehicleengine.h"
#include "phvehicle/component/vehicleinputcomponent.h"
#include "phvehicle/component/vehiclesteering.h"
#include "phvehicle/component/vehiclesuspension.h"
#include "phvehicle/component/vehicletransmission.h"
#include "phvehicle/component/vehiclewheels.h"
#include "phvehicle/vehicleinstance.h"

// Casts every active wheel ray against a list of primitives.
class PrimitiveRaycastHandler : public VehicleRaycastHandler {
public:
    void castRays(VehicleRayCollector& collector) override {
        // Each ray meets every primitive, with no stop at a first hit. An empty list leaves all
        // rays uncast and so the kart without ground.
        for (i32 i = 0; i < collector.getActiveCount(); ++i)
            for (Primitive* primitive : primitives) primitive->castRay(*collector.getActive(i));
    }

    // Borrowed: the handler never deletes them, so they must be alive whenever rays are cast.
    std::vector<Primitive*> primitives;
};

// The setups of the sample kart; a test changes them before building.
struct KartSetups {
    static constexpr i32 WHEELS = 4;
    // Strength and damping act per unit of chassis mass, as the settling test's force balance
    // shows. The springs alone would sag 9.81 / (4 x 40), about 0.061, whatever the mass.
    static constexpr f32 kStrength = 40.0f;
    static constexpr f32 kRadius = 0.3f;
    static constexpr f32 kRestLength = 0.3f;
    static constexpr f32 kDamping = 60.0f;
    // Axle 0 (front, steering) at +0.7 along forward, axle 1 at -0.7.
    static constexpr f32 kWheelBase = 1.4f;

    // The counts passed here have to cover every index the loops below write: four wheels, and
    // four gears for the transmission.
    KartSetups() : wheels(WHEELS), steering(WHEELS), transmission(WHEELS, 4), brake(WHEELS), suspension(WHEELS) {
        for (i32 i = 0; i < WHEELS; ++i) {
            // Wheels 0 and 1 are the front axle, 2 and 3 the rear.
            const bool front = i < 2;
            wheels.axle[i] = front ? 0 : 1;
            wheels.radius[i] = kRadius;
            wheels.width[i] = 0.2f;
            wheels.friction[i] = 1.2f;
            wheels.viscosityFriction[i] = 0.05f;
            wheels.mass[i] = 10.0f;
            steering.doesSteer[i] = front;
            // Rear-wheel drive: the two rear shares of 0.5 add up to the whole torque.
            transmission.torqueRatio[i] = front ? 0.0f : 0.5f;
            brake.maxBrakingTorque[i] = 400.0f;
            // Only the rear wheels lock under the handbrake.
            brake.handbrake[i] = !front;
            // Even wheels sit at -x, odd ones at +x. The 0.7 is half of kWheelBase written out
            // again, so the two must change together or the circle test computes the wrong radius.
            suspension.hardPoint[i] = Vector4(i % 2 ? 0.75f : -0.75f, 0.0f, front ? 0.7f : -0.7f);
            suspension.direction[i] = Vector4(0.0f, -1.0f, 0.0f);
            suspension.restLength[i] = kRestLength;
            suspension.strength[i] = kStrength;
            suspension.dampingCompression[i] = kDamping;
            suspension.dampingRelaxation[i] = kDamping;
        }
        chassis.coordinateSystem = 6;
        chassis.mass = 200.0f;
        // Degrees to radians, as 1/360 of a turn times 2 pi: 30 degrees become about 0.524.
        steering.maxSteeringAngle = 30.0f * 0.0027777778f * 6.2831855f;
        // About 8.94 m/s, so the circle test's 5 m/s still gets the full steering angle.
        steering.maxSpeedFullSteeringAngle = 20.0f * 0.44702727f;
        engine.optimumRpm = 4000.0f;
        engine.maximumRpm = 6500.0f;
        engine.torque = 60.0f;
        engine.torqueFactorMinimumRpm = 0.6f;
        engine.torqueFactorMaximumRpm = 0.7f;
        engine.resistanceFactorMinimumRpm = 0.05f;
        engine.resistanceFactorOptimumRpm = 0.02f;
        engine.resistanceFactorMaximumRpm = 0.2f;
        const f32 ratios[4] = {3.0f, 2.0f, 1.4f, 1.0f};
        const f32 changeDown[4] = {10000.0f, 15.0f, 30.0f, 45.0f};
        for (i32 g = 0; g < 4; ++g) {
            transmission.gearRatio[g] = ratios[g];
            transmission.changeDownSpeed[g] = changeDown[g];
        }
        // Kept well below the up-shift RPM so that a change up does not lead straight back down.
        // At 5500 RPM the change from ratio 3 to 2 drops the engine to about 3667, and the later
        // changes to 3850 and about 3929, all above 2500.
        transmission.downShiftRpm = 2500.0f;
        transmission.upShiftRpm = 5500.0f;
        // Multiplies the gear ratio: first gear turns the engine 3 x 4 = 12 times per wheel turn.
        transmission.primaryTransmissionRatio = 4.0f;
        transmission.clutchDelayTime = 0.2f;
        transmission.reverseGearRatio = 3.0f;
        aerodynamics.airDensity = 1.2f;
        aerodynamics.frontalArea = 0.8f;
        aerodynamics.dragCoefficient = 0.6f;
        damper.normalSpinDamping = 0.5f;
        damper.collisionSpinDamping = 2.0f;
        damper.collisionThreshold = 3.0f;
        // Lets the brake pedal, held at rest, back the kart up. Tests that need the pedal to
        // remain a brake set this to 0.
        input.autoReverse = 1;
    }

    VehicleWheelsSetup wheels;
    VehicleChassisSetup chassis;
    VehicleSteeringSetup steering;
    VehicleEngineSetup engine;
    VehicleTransmissionSetup transmission;
    VehicleBrakeSetup brake;
    VehicleSuspensionSetup suspension;
    VehicleAerodynamicsSetup aerodynamics;
    VehicleAngularVelocityDamperSetup damper;
    VehicleInputSetup input;
    // Between the solver's two extremes: at 0 each axle keeps its measured load, at 1 the load is
    // split by the axles' distances from the centre of mass.
    f32 frictionEqualiser = 0.5f;
    // These factors scale the lever arms of the friction impulses: 0 gives no rotation about that
    // axis, 1 uses the true contact point. Low roll and pitch values make the chassis lean less.
    f32 rollFactorTorque = 0.3f;
    f32 pitchFactorTorque = 0.5f;
    f32 yawFactorTorque = 1.0f;
    f32 yawInertia = 0.3f;
    f32 rollInertia = 0.15f;
    f32 pitchInertia = 0.25f;
};

// The components built from the setups, joined in a raycast setup around
// the chassis body; the extra components (the spin damper) go to extras.
inline VehicleRaycastSetup buildKartComponents(const KartSetups& s, RigidBody* chassisBody,
                                               VehicleRaycastHandler* handler, VehicleExtraComponent* extras[1]) {
    VehicleRaycastSetup r;
    // Every component comes from phNew and is handed over as a raw pointer. Nothing here frees
    // them, so whoever takes the returned setup has to see to that.
    r.wheels = phNew<VehicleWheels>(MEMCLASS_VEHICLE, s.wheels);
    r.chassis = phNew<VehicleChassis>(MEMCLASS_VEHICLE, s.chassis);
    r.steering = phNew<VehicleSteering>(MEMCLASS_VEHICLE, s.steering);
    r.engine = phNew<VehicleEngine>(MEMCLASS_VEHICLE, s.engine);
    r.transmission = phNew<VehicleTransmission>(MEMCLASS_VEHICLE, s.transmission);
    r.brake = phNew<VehicleBrake>(MEMCLASS_VEHICLE, s.brake);
    r.suspension = phNew<VehicleSuspension>(MEMCLASS_VEHICLE, s.suspension);
    r.aerodynamics = phNew<VehicleAerodynamics>(MEMCLASS_VEHICLE, s.aerodynamics);
    r.input = phNew<VehicleInputComponent>(MEMCLASS_VEHICLE, s.input);
    extras[0] = phNew<VehicleAngularVelocityDamper>(MEMCLASS_VEHICLE, s.damper);
    // Points at the caller's array, not at a copy, so the array has to live for as long as the
    // setup's extras are read.
    r.extras = extras;
    r.extraCount = 1;
    // The body and the handler are passed through as they are; both stay the caller's objects.
    r.chassisBody = chassisBody;
    r.raycastHandler = handler;
    // Copied by value: a later change to the KartSetups does not reach the returned setup.
    r.frictionEqualiser = s.frictionEqualiser;
    r.rollFactorTorque = s.rollFactorTorque;
    r.pitchFactorTorque = s.pitchFactorTorque;
    r.yawFactorTorque = s.yawFactorTorque;
    r.yawInertia = s.yawInertia;
    r.rollInertia = s.rollInertia;
    r.pitchInertia = s.pitchInertia;
    return r;
}
