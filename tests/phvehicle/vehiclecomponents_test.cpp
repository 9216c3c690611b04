/*
 * Puts a kart into a state by hand, runs one component and compares its outputs with numbers
 * worked out from the setup. The tests write into the components of the kart built in SetUp, call
 * an update or a curve function and read the public fields, without stepping the world. Components
 * reach each other through the instance: steering, for example, takes its input from the input
 * component and its speed from the chassis. Values therefore stay from one table row to the next,
 * and a loop has to set what its rows depend on before it calls update.
 */
#include "phvehicle/kartfixture.h"

namespace {

class VehicleComponentsTest : public KartTest {
protected:
    void SetUp() override {
        KartTest::SetUp();
        buildKart();
    }
    // The chassis as the components see it: upright at the origin, moving
    // along its forward axis (+z).
    void setChassisSpeed(f32 forward, f32 up = 0.0f) {
        // These are the fields of the chassis component; the rigid body keeps the state buildKart
        // gave it.
        instance->chassis->transform = kIdentityTransform;
        instance->chassis->linearVelocity.set(0.0f, up, forward);
        instance->chassis->angularVelocity.setZero();
    }
};

TEST_F(VehicleComponentsTest, TheSteeringCurveHasADeadZoneAndTwoSlopes) {
    VehicleInputSetup withDeadZone;
    withDeadZone.deadZone = 0.1f;
    // The curve depends on the setup alone, so this component needs no vehicle around it.
    const VehicleInputComponent curved(withDeadZone);
    struct Case {
        f32 raw, output, outputWithDeadZone;
    };
    // The first slope 0.5 runs to 0.7; the second takes the curve to 1.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},     {0.05f, 0.025f, 0.0f},   {0.5f, 0.25f, 0.2f},  {-0.5f, -0.25f, -0.2f},
        {0.7f, 0.35f, 0.3f},    {0.85f, 0.675f, 0.65f}, {1.0f, 1.0f, 1.0f},   {-1.0f, -1.0f, -1.0f},
    };
    // The dead zone is taken off the input before the first slope: 0.5 gives (0.5 - 0.1) * 0.5 =
    // 0.2. Past 0.7 the second slope covers what is left up to 1: without a dead zone, 0.85 gives
    // 0.35 + 0.15 * 0.65 / 0.3 = 0.675. Negative input mirrors positive input.
    for (const Case& c : cases) {
        EXPECT_NEAR(instance->input->steeringCurve(c.raw), c.output, 1e-5f) << c.raw;
        EXPECT_NEAR(curved.steeringCurve(c.raw), c.outputWithDeadZone, 1e-5f) << c.raw;
    }
}

TEST_F(VehicleComponentsTest, ThePedalAcceleratesOrBrakesAndSwapsInReverse) {
    struct Case {
        f32 pedal;
        bool reversing;
        f32 accelerator, brake;
    };
    // The size of the pedal goes to one output and the other becomes zero. Pedal -0.6 is
    // accelerator 0.6 going forwards and brake 0.6 in reverse.
    const Case cases[] = {
        {-0.6f, false, 0.6f, 0.0f},
        {0.3f, false, 0.0f, 0.3f},
        {-0.6f, true, 0.0f, 0.6f},
        {0.3f, true, 0.3f, 0.0f},
    };
    setChassisSpeed(10.0f);
    for (const Case& c : cases) {
        // The input's update reads this flag to choose the output, so it has to be set first.
        instance->transmission->reverse = c.reversing;
        instance->input->rawPedal = c.pedal;
        instance->input->update();
        EXPECT_EQ(instance->input->accelerator, c.accelerator);
        EXPECT_EQ(instance->input->brake, c.brake);
    }
}

TEST_F(VehicleComponentsTest, SteeringLessensWithTheSquareOfSpeedAboveTheFullSteeringSpeed) {
    // Both are read before the loop, which overwrites fullSteeringSpeed while the table still
    // needs the original.
    const f32 maxAngle = instance->steering->maxAngle;
    const f32 full = instance->steering->fullSteeringSpeed;
    struct Case {
        f32 fullSteeringSpeed, speed, angle;
    };
    // Above the full-steering speed the angle is scaled by (full / speed) squared, so twice that
    // speed leaves a quarter. Driving backwards keeps the full angle.
    const Case cases[] = {
        {full, 0.0f, maxAngle},         {full, 5.0f, maxAngle},        {full, full, maxAngle},
        {full, 2 * full, maxAngle / 4}, {full, -20.0f, maxAngle},
        // Without a full-steering speed: the full angle at rest, none moving.
        {0.0f, 0.0f, maxAngle},         {0.0f, 5.0f, 0.0f},
    };
    // Written as the finished steering value, so the steering curve plays no part here.
    instance->input->steering = 1.0f;
    for (const Case& c : cases) {
        instance->steering->fullSteeringSpeed = c.fullSteeringSpeed;
        setChassisSpeed(c.speed);
        instance->steering->update();
        EXPECT_NEAR(instance->steering->currentAngle, c.angle, 1e-6f) << c.speed;
        EXPECT_EQ(instance->steering->wheelAngle[0], instance->steering->currentAngle);
        // Wheel 2 is a rear wheel, which the steering leaves straight.
        EXPECT_EQ(instance->steering->wheelAngle[2], 0.0f);
    }
}

TEST_F(VehicleComponentsTest, TheEngineTorqueCurve) {
    // Torque 60 with factors 0.6 at 1000 and 0.7 at 6500 RPM around the
    // optimum 4000; resistance factors 0.05, 0.02 and 0.2.
    struct Case {
        f32 rpm, wheelRpm, accelerator, torque, drag;
    };
    // Torque is 60 times a factor that falls with the square of the distance from the optimum,
    // less a resistance whose factor is linear between its points. At 5250 RPM, halfway from 4000
    // to 6500, the factor is 1 - 0.3 * 0.25 = 0.925, giving 55.5, and the resistance is 60 * 0.11
    // = 6.6. With the clutch slipping at 2000 RPM the resistance is 60 * 0.04 = 2.4, and half
    // accelerator leaves a drag of 1.2.
    const Case cases[] = {
        {4000.0f, 4000.0f, 1.0f, 60.0f - 1.2f, 0.0f},
        {4000.0f, 4000.0f, 0.0f, -1.2f, 0.0f},
        {1000.0f, 1000.0f, 1.0f, 36.0f - 3.0f, 0.0f},
        {5250.0f, 5250.0f, 1.0f, 55.5f - 6.6f, 0.0f},
        {6500.0f, 6500.0f, 1.0f, -12.0f, 0.0f},  // at the maximum it only brakes
        {9000.0f, 9000.0f, 1.0f, -12.0f, 0.0f},
        // The clutch slips: the resistance becomes a drag that holds the
        // wheels, the same at a crawl, at rest and rolling backwards, and
        // less as the accelerator goes down.
        {1000.0f, 500.0f, 1.0f, 36.0f, 0.0f},
        {1000.0f, 500.0f, 0.0f, 0.0f, 3.0f},
        {1000.0f, 0.0f, 0.0f, 0.0f, 3.0f},
        {1000.0f, -200.0f, 0.0f, 0.0f, 3.0f},
        {2000.0f, 200.0f, 0.5f, 0.5f * 49.3333f, 1.2f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(instance->engine->torqueAt(c.rpm, c.wheelRpm, c.accelerator), c.torque, 1e-3f) << c.rpm;
        EXPECT_NEAR(instance->engine->dragAt(c.rpm, c.wheelRpm, c.accelerator), c.drag, 1e-3f) << c.rpm << " " << c.wheelRpm;
    }

    struct RpmCase {
        f32 wheelRpm, accelerator, rpm;
    };
    // Fast wheels set the engine speed directly, as at 3000. Slow wheels let the accelerator hold
    // it up: at 200 wheel RPM the engine stays at its minimum of 1000 with the pedal released and
    // runs at 2000 with half pedal.
    const RpmCase rpms[] = {{3000.0f, 1.0f, 3000.0f}, {750.0f, 1.0f, 2000.0f}, {200.0f, 0.5f, 2000.0f}, {200.0f, 0.0f, 1000.0f}};
    for (const RpmCase& c : rpms) EXPECT_NEAR(instance->engine->rpmFor(c.wheelRpm, c.accelerator), c.rpm, 1e-3f);
}

TEST_F(VehicleComponentsTest, TheGearboxShiftsUpAndDownByRpmAndSpeed) {
    VehicleTransmission& box = *instance->transmission;
    struct Case {
        const char* name;
        u32 gear;
        f32 rpm, mph;
        bool manual;
        f32 changeUpSpeed;
        u32 expected;
    };
    const Case cases[] = {
        {"up above the up-shift RPM", 0, 6000.0f, 20.0f, false, 0.0f, 1},
        {"no change in between", 0, 5000.0f, 20.0f, false, 0.0f, 0},
        {"never past the top gear", 3, 6000.0f, 80.0f, false, 0.0f, 3},
        {"down below the down-shift RPM when slow", 2, 2000.0f, 20.0f, false, 0.0f, 1},
        {"no change down above the gear's speed", 2, 2000.0f, 35.0f, false, 0.0f, 2},
        {"never below the first gear", 0, 500.0f, 1.0f, false, 0.0f, 0},
        {"no change up below the gear's speed", 0, 6000.0f, 20.0f, false, 30.0f, 0},
        {"a manual gearbox never shifts", 0, 6000.0f, 20.0f, true, 0.0f, 0},
    };
    instance->input->reverseRequest = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gear has to be set before currentRatio is used below, as the wheel spin depends on
        // it.
        box.currentGear = c.gear;
        box.manualGearbox = c.manual;
        box.changeUpSpeed[c.gear] = c.changeUpSpeed;
        // A shift in the previous row leaves the delay running. Cleared here, the flag shows
        // afterwards only whether this row shifted.
        box.clutchDelayActive = false;
        // The table gives miles per hour, the chassis metres per second: 20 mph is about 8.9 m/s.
        setChassisSpeed(c.mph / 2.24f);
        // The rear wheels (torque ratio 0.5 each) turn the engine at rpm.
        const f32 spin = c.rpm * 6.2831855f / 60.0f / box.currentRatio();
        for (i32 i = 0; i < 4; ++i) instance->wheels->records[i].spinRate = spin;
        box.update();
        EXPECT_NEAR(box.rpmFromWheels, c.rpm, 0.5f);
        EXPECT_EQ(box.currentGear, c.expected);
        EXPECT_EQ(box.clutchDelayActive, c.expected != c.gear);
        box.changeUpSpeed[c.gear] = 0.0f;
    }
}

TEST_F(VehicleComponentsTest, AShiftCutsTheDriveForTheClutchDelay) {
    VehicleTransmission& box = *instance->transmission;
    // Set by hand and left alone, since the engine is not updated in this test.
    instance->engine->torqueOutput = 50.0f;
    instance->time.set(10.0f);
    box.update();
    // The ratio of 12 turns 50 into 600, of which each rear wheel gets 300 and the front wheels
    // none.
    EXPECT_NEAR(box.totalDriveTorque, 50.0f * 12.0f, 1e-3f);
    EXPECT_NEAR(box.driveTorque[2], 0.5f * box.totalDriveTorque, 1e-3f);
    EXPECT_EQ(box.driveTorque[0], 0.0f);
    box.lastChange.set(10.0f);
    box.clutchDelayActive = true;
    // 0.1 s after the change the delay still runs; at 0.3 s it is over.
    instance->time.set(10.1f);
    box.update();
    EXPECT_EQ(box.totalDriveTorque, 0.0f);
    instance->time.set(10.3f);
    box.update();  // the delay ends during this update
    box.update();
    EXPECT_NE(box.totalDriveTorque, 0.0f);
}

TEST_F(VehicleComponentsTest, BrakesOpposeTheSpinAndTheHandbrakeLocksItsWheels) {
    VehicleBrake& brake = *instance->brake;
    struct Case {
        f32 pedal;
        bool handbrake;
        f32 spin;
        f32 torque;
        bool frontLocked, rearLocked;
    };
    // The torque is the pedal times 400 against the spin, so half pedal at spin 5 gives -200 and
    // full pedal at spin -5 gives +400. A wheel at rest is treated as turning forwards. The
    // handbrake adds no torque; it sets the lock of the rear wheels.
    const Case cases[] = {
        {0.0f, false, 5.0f, 0.0f, false, false},   {0.5f, false, 5.0f, -200.0f, false, false},
        {1.0f, false, -5.0f, 400.0f, false, false}, {0.5f, false, 0.0f, -200.0f, false, false},
        {0.0f, true, 5.0f, 0.0f, false, true},
    };
    for (const Case& c : cases) {
        instance->input->brake = c.pedal;
        instance->input->handbrake = c.handbrake;
        for (i32 i = 0; i < 4; ++i) instance->wheels->records[i].spinRate = c.spin;
        brake.update();
        EXPECT_EQ(brake.torque[0], c.torque) << c.pedal << " " << c.spin;
        EXPECT_EQ(brake.locked[0] != 0, c.frontLocked);
        EXPECT_EQ(brake.locked[3] != 0, c.rearLocked);
    }

    // Any non-zero connection byte connects a wheel to the handbrake.
    brake.handbrake[0] = 204;
    instance->input->brake = 0.0f;
    instance->input->handbrake = true;
    brake.update();
    EXPECT_EQ(brake.locked[0], 1);
    brake.handbrake[0] = 0;

    // A pedal past the minimum input for longer than the minimum time locks.
    brake.minPedalInput[0] = 0.8f;
    brake.minimumTime[0] = 0.1f;
    instance->input->handbrake = false;
    instance->input->brake = 0.9f;
    const f32 times[] = {1.0f, 1.05f, 1.2f};
    const bool lockedAt[] = {false, false, true};
    // The time counts from the first update that sees the pedal past 0.8, here at 1.0. At 1.05 it
    // has been held for 0.05 s, less than the 0.1 s needed; at 1.2 the limit is passed.
    for (int k = 0; k < 3; ++k) {
        instance->time.set(times[k]);
        brake.update();
        EXPECT_EQ(brake.locked[0] != 0, lockedAt[k]) << times[k];
    }
    // Easing the pedal below the minimum releases the lock in the next update, with no time
    // passing.
    instance->input->brake = 0.5f;
    brake.update();
    EXPECT_EQ(brake.locked[0], 0);
}

TEST_F(VehicleComponentsTest, TheSuspensionForce) {
    // Wheel 0: hard point (-0.75, 0, 0.7), pointing down, rest length 0.3,
    // strength 40, damping 60, chassis mass 200.
    const f32 tilt60 = std::sqrt(3.0f) / 2.0f;
    struct Case {
        const char* name;
        f32 centreY;
        Vector4 normal;
        f32 chassisUpSpeed;
        f32 force;
    };
    // The spring gives mass * compression * strength, 200 * 0.1 * 40 = 800. Dividing by the cosine
    // between ground normal and suspension doubles this at 60 degrees; with the normal at a right
    // angle the divisor is held at 0.01, so the force stays finite at 80000. Compressing adds
    // damping. Extending outweighs the spring, and the force stops at 0 instead of pulling the
    // chassis down. A wheel 0.1 above its hard point counts as compressed by 0.4.
    const Case cases[] = {
        {"compressed 0.1", -0.2f, Vector4(0, 1, 0), 0.0f, 200.0f * 0.1f * 40.0f},
        {"at rest length", -0.3f, Vector4(0, 1, 0), 0.0f, 0.0f},
        {"extended", -0.4f, Vector4(0, 1, 0), 0.0f, 0.0f},
        {"ground tilted 60 degrees", -0.2f, Vector4(tilt60, 0.5f, 0), 0.0f, 200.0f * 0.1f / 0.5f * 40.0f},
        {"ground along the suspension", -0.2f, Vector4(1, 0, 0), 0.0f, 200.0f * 0.1f / 0.01f * 40.0f},
        {"compressing", -0.2f, Vector4(0, 1, 0), -1.0f, 200.0f * (4.0f + 0.1f * 60.0f)},
        {"extending", -0.2f, Vector4(0, 1, 0), 1.0f, 0.0f},
        {"wheel above its hard point", 0.1f, Vector4(0, 1, 0), 0.0f, 200.0f * 0.4f * 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setChassisSpeed(0.0f, c.chassisUpSpeed);
        instance->chassis->mass = 200.0f;
        WheelRecord& wheel = instance->wheels->records[0];
        wheel.transform.setTranslation(Vector4(-0.75f, c.centreY, 0.7f));
        wheel.contactNormal = c.normal;
        // A still contact point leaves the chassis speed as the only source of damping.
        wheel.contactPointVelocity.setZero();
        instance->suspension->update();
        // The tolerance grows with the force, from 0.01 at zero to about 800 at 80000.
        EXPECT_NEAR(instance->suspension->force[0], c.force, 1e-2f * (1.0f + c.force));
        EXPECT_TRUE(std::isfinite(instance->suspension->force[0]));
    }
}

TEST_F(VehicleComponentsTest, AerodynamicDragLiftAndExtraGravity) {
    VehicleAerodynamics& air = *instance->aerodynamics;
    air.liftCoefficient = 0.5f;
    air.extraGravity.set(0.0f, -5.0f, 0.0f);
    instance->chassis->mass = 200.0f;
    struct Case {
        f32 speed;
        f32 drag, lift;
    };
    // Half of density 1.2 times area 0.8: 0.48; drag 0.6, lift 0.5.
    const Case cases[] = {{0.0f, 0.0f, 0.0f}, {10.0f, -28.8f, 24.0f}, {-10.0f, 28.8f, 24.0f}};
    // At 10 m/s the drag is 0.48 * 100 * 0.6 = 28.8 against the motion, and the lift is 0.48 * 100
    // * 0.5 = 24, upwards in both directions because the speed is squared. The extra gravity adds
    // 200 * -5 = -1000 at any speed.
    for (const Case& c : cases) {
        setChassisSpeed(c.speed);
        air.update();
        EXPECT_NEAR(air.force.z, c.drag, 1e-3f);
        EXPECT_NEAR(air.force.y, c.lift - 1000.0f, 1e-3f);
        EXPECT_EQ(air.force.x, 0.0f);
        EXPECT_EQ(lengthSquared(air.torque), 0.0f);
    }
}

TEST_F(VehicleComponentsTest, TheSpinDamperDampsHarderAboveItsThreshold) {
    VehicleAngularVelocityDamperSetup setup;
    setup.normalSpinDamping = 0.5f;
    setup.collisionSpinDamping = 2.0f;
    setup.collisionThreshold = 3.0f;
    VehicleAngularVelocityDamper damper(setup);
    // Given by hand because no world step sets it here.
    instance->dt = 0.02f;
    struct Case {
        f32 spin, damping;
    };
    // A spin equal to the threshold still gets the normal damping; only a greater one gets the
    // collision damping. Spin 4 becomes 4 * exp(-0.04), about 3.843.
    for (const Case& c : {Case{1.0f, 0.5f}, Case{3.0f, 0.5f}, Case{4.0f, 2.0f}}) {
        // The damper changes the rigid body itself, not the chassis component that setChassisSpeed
        // writes.
        chassis->angularVelocity.set(0.0f, c.spin, 0.0f);
        damper.update(*instance);
        EXPECT_NEAR(chassis->angularVelocity.y, c.spin * std::exp(-c.damping * 0.02f), 1e-6f);
    }
}

}  // namespace
