#pragma once
// A kart built the way the engine builds one, with the values of the sample
// kart (data/Karts/Test/Kart.cfg and its layout scene, the hard points at
// the height of the centre of mass), driving on a flat plane at y = 0 in a
// world stepped in substeps of 0.02 s. Coordinate system 6: forward +z, up
// +y, side -x.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "phcollide/primitive.h"
#include "phdynamics/steppedworld.h"
#include "phdynamics/world/deactivationaction.h"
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
#include "phvehicle/vehicleaction.h"
#include "phvehicle/vehicleinstance.h"

// Casts every active wheel ray against a list of primitives.
class PrimitiveRaycastHandler : public VehicleRaycastHandler {
public:
    void castRays(VehicleRayCollector& collector) override {
        for (i32 i = 0; i < collector.getActiveCount(); ++i)
            for (Primitive* primitive : primitives) primitive->castRay(*collector.getActive(i));
    }

    std::vector<Primitive*> primitives;
};

// The setups of the sample kart; a test changes them before building.
struct KartSetups {
    static constexpr i32 WHEELS = 4;
    static constexpr f32 kStrength = 40.0f;
    static constexpr f32 kRadius = 0.3f;
    static constexpr f32 kRestLength = 0.3f;
    static constexpr f32 kDamping = 60.0f;
    // Axle 0 (front, steering) at +0.7 along forward, axle 1 at -0.7.
    static constexpr f32 kWheelBase = 1.4f;

    KartSetups() : wheels(WHEELS), steering(WHEELS), transmission(WHEELS, 4), brake(WHEELS), suspension(WHEELS) {
        for (i32 i = 0; i < WHEELS; ++i) {
            const bool front = i < 2;
            wheels.axle[i] = front ? 0 : 1;
            wheels.radius[i] = kRadius;
            wheels.width[i] = 0.2f;
            wheels.friction[i] = 1.2f;
            wheels.viscosityFriction[i] = 0.05f;
            wheels.mass[i] = 10.0f;
            steering.doesSteer[i] = front;
            transmission.torqueRatio[i] = front ? 0.0f : 0.5f;
            brake.maxBrakingTorque[i] = 400.0f;
            brake.handbrake[i] = !front;
            suspension.hardPoint[i] = Vector4(i % 2 ? 0.75f : -0.75f, 0.0f, front ? 0.7f : -0.7f);
            suspension.direction[i] = Vector4(0.0f, -1.0f, 0.0f);
            suspension.restLength[i] = kRestLength;
            suspension.strength[i] = kStrength;
            suspension.dampingCompression[i] = kDamping;
            suspension.dampingRelaxation[i] = kDamping;
        }
        chassis.coordinateSystem = 6;
        chassis.mass = 200.0f;
        steering.maxSteeringAngle = 30.0f * 0.0027777778f * 6.2831855f;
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
        transmission.downShiftRpm = 2500.0f;
        transmission.upShiftRpm = 5500.0f;
        transmission.primaryTransmissionRatio = 4.0f;
        transmission.clutchDelayTime = 0.2f;
        transmission.reverseGearRatio = 3.0f;
        aerodynamics.airDensity = 1.2f;
        aerodynamics.frontalArea = 0.8f;
        aerodynamics.dragCoefficient = 0.6f;
        damper.normalSpinDamping = 0.5f;
        damper.collisionSpinDamping = 2.0f;
        damper.collisionThreshold = 3.0f;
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
    f32 frictionEqualiser = 0.5f;
    f32 rollFactorTorque = 0.3f;
    f32 pitchFactorTorque = 0.5f;
    f32 yawFactorTorque = 1.0f;
    f32 yawInertia = 0.3f;
    f32 rollInertia = 0.15f;
    f32 pitchInertia = 0.25f;
};

class KartTest : public SteppedWorldTest {
protected:
    void SetUp() override {
        SteppedWorldTest::SetUp();
        world->setGravity(Vector4(0.0f, -9.81f, 0.0f));
        // A kart at rest must not be put to sleep under the test.
        world->getDeactivationAction()->setPeriods(INFINITY, INFINITY);
        ground = addPlane(Vector4(0.0f, 1.0f, 0.0f));
    }
    void TearDown() override {
        delete action;
        delete instance;
        SteppedWorldTest::TearDown();
    }

    // The components, their raycast setup, and the setup's verdict.
    struct Built {
        VehicleRaycastSetup raycast;
        VehicleExtraComponent* extras[1];
        const char* refusal;
    };
    // Builds the components from the setups; null refusal when they drive.
    Built buildComponents(const KartSetups& s) {
        Built built;
        VehicleRaycastSetup& r = built.raycast;
        r.wheels = phNew<VehicleWheels>(MEMCLASS_VEHICLE, s.wheels);
        r.chassis = phNew<VehicleChassis>(MEMCLASS_VEHICLE, s.chassis);
        r.steering = phNew<VehicleSteering>(MEMCLASS_VEHICLE, s.steering);
        r.engine = phNew<VehicleEngine>(MEMCLASS_VEHICLE, s.engine);
        r.transmission = phNew<VehicleTransmission>(MEMCLASS_VEHICLE, s.transmission);
        r.brake = phNew<VehicleBrake>(MEMCLASS_VEHICLE, s.brake);
        r.suspension = phNew<VehicleSuspension>(MEMCLASS_VEHICLE, s.suspension);
        r.aerodynamics = phNew<VehicleAerodynamics>(MEMCLASS_VEHICLE, s.aerodynamics);
        r.input = phNew<VehicleInputComponent>(MEMCLASS_VEHICLE, s.input);
        built.extras[0] = phNew<VehicleAngularVelocityDamper>(MEMCLASS_VEHICLE, s.damper);
        r.extras = built.extras;
        r.extraCount = 1;
        r.chassisBody = addBody(Vector4(0.0f, 0.7f, 0.0f), 100.0f);
        r.raycastHandler = &handler;
        r.frictionEqualiser = s.frictionEqualiser;
        r.rollFactorTorque = s.rollFactorTorque;
        r.pitchFactorTorque = s.pitchFactorTorque;
        r.yawFactorTorque = s.yawFactorTorque;
        r.yawInertia = s.yawInertia;
        r.rollInertia = s.rollInertia;
        r.pitchInertia = s.pitchInertia;
        built.refusal = VehicleInstance::checkSetup(r);
        return built;
    }
    static void deleteComponents(Built& built) {
        VehicleRaycastSetup& r = built.raycast;
        delete r.wheels;
        delete r.chassis;
        delete r.steering;
        delete r.engine;
        delete r.transmission;
        delete r.brake;
        delete r.suspension;
        delete r.aerodynamics;
        delete r.input;
        delete built.extras[0];
    }
    // The kart in the world, its chassis 0.7 m above the ground.
    void buildKart(const KartSetups& s = KartSetups()) {
        Built built = buildComponents(s);
        ASSERT_EQ(built.refusal, nullptr) << built.refusal;
        instance = VehicleInstance::create(built.raycast);
        ASSERT_NE(instance, nullptr);
        chassis = instance->chassisBody;
        action = addAction(phNew<VehicleAction>(MEMCLASS_VEHICLE, instance));
        actions.pop_back();  // deleted before the instance
    }

    // A fixed body outside the system whose plane through the origin (the
    // half-space below normal . p = 0) the wheel rays hit.
    RigidBody* addPlane(const Vector4& normal) {
        RigidBody* body = addBody(Vector4(0.0f, 0.0f, 0.0f), 0.0f);
        body->friction = 1.0f;
        system->removeRigidBody(body);
        PrimitiveDescriptor::PlaneShape plane = {{normal.x, normal.y, normal.z, 0.0f}, 0.0f};
        PrimitiveDescriptor descriptor;
        descriptor.type = PrimitiveDescriptor::PLANE;
        descriptor.plane = &plane;
        handler.primitives.push_back(body->createPrimitive(descriptor));
        return body;
    }

    f32 forwardSpeed() const { return instance->chassis->forwardSpeed(); }
    // Drives with the pedal (negative accelerates) and steering for a time.
    void drive(f32 pedal, f32 steer, f32 seconds) {
        instance->input->rawPedal = pedal;
        instance->input->rawSteering = steer;
        step(static_cast<int>(std::lround(seconds / kStep)));
    }

    RigidBody* ground = nullptr;
    PrimitiveRaycastHandler handler;
    VehicleInstance* instance = nullptr;
    VehicleAction* action = nullptr;
    RigidBody* chassis = nullptr;
};
