/*
 * Builds whole karts, mostly runs them in the stepped world, and checks what the vehicle makes of
 * its setup and surroundings. Refused setups are tried first, then the axes and inertia, then
 * wheels in the air, against a wall and locked, and last the framework that wraps a vehicle. A
 * refused set of components stays with the test, which frees it with deleteComponents, while a
 * created vehicle is deleted as a whole. Karts made with buildKart are kept in the fixture and
 * freed by its TearDown.
 */
#include <array>
#include <functional>

#include "phvehicle/kartfixture.h"
#include "phvehicle/vehicleframework.h"

namespace {

using VehicleInstanceTest = KartTest;

TEST_F(VehicleInstanceTest, EveryConfigurationThatCannotDriveIsRefused) {
    struct Case {
        const char* name;
        std::function<void(KartSetups&)> change;
    };
    // An ordering comparison with NaN is false, so a check written as radius <= 0 would let it
    // through. The rows using it demand a check that NaN fails.
    const f32 nan = NAN;
    const Case cases[] = {
        {"three axles", [](KartSetups& s) { s.wheels.axle[3] = 2; }},
        {"one axle", [](KartSetups& s) { for (i32& a : s.wheels.axle) a = 0; }},
        {"no wheel on axle 0", [](KartSetups& s) { for (i32& a : s.wheels.axle) a = 1; }},
        {"a negative axle index", [](KartSetups& s) { s.wheels.axle[0] = -1; }},
        {"a huge axle index", [](KartSetups& s) { s.wheels.axle[0] = 1 << 30; }},
        {"no gear", [](KartSetups& s) { s.transmission.gearCount = 0; }},
        {"coordinate system 12", [](KartSetups& s) { s.chassis.coordinateSystem = 12; }},
        {"coordinate system -1", [](KartSetups& s) { s.chassis.coordinateSystem = -1; }},
        {"minimum RPM at the optimum", [](KartSetups& s) { s.engine.minimumRpm = s.engine.optimumRpm; }},
        {"optimum RPM at the maximum", [](KartSetups& s) { s.engine.maximumRpm = s.engine.optimumRpm; }},
        {"RPM not a number", [nan](KartSetups& s) { s.engine.optimumRpm = nan; }},
        {"wheel radius 0", [](KartSetups& s) { s.wheels.radius[1] = 0.0f; }},
        {"wheel radius not a number", [nan](KartSetups& s) { s.wheels.radius[1] = nan; }},
        {"wheel mass 0", [](KartSetups& s) { s.wheels.mass[2] = 0.0f; }},
        {"chassis mass 0", [](KartSetups& s) { s.chassis.mass = 0.0f; }},
        {"axles not apart", [](KartSetups& s) { for (Vector4& p : s.suspension.hardPoint) p.z = 0.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh default setups for each row, so that only the change under test can cause the
        // refusal.
        KartSetups setups;
        c.change(setups);
        Built built = buildComponents(setups);
        EXPECT_NE(built.refusal, nullptr);
        EXPECT_EQ(VehicleInstance::create(built.raycast), nullptr);
        // No vehicle took the components over, so they are freed here.
        deleteComponents(built);
    }

    // Components built for different wheel counts, or a missing one.
    KartSetups setups;
    Built built = buildComponents(setups);
    VehicleSteeringSetup threeWheels(3);
    VehicleSteering* steering = built.raycast.steering;
    built.raycast.steering = phNew<VehicleSteering>(MEMCLASS_VEHICLE, threeWheels);
    EXPECT_NE(VehicleInstance::checkSetup(built.raycast), nullptr);
    delete built.raycast.steering;
    built.raycast.steering = nullptr;
    EXPECT_NE(VehicleInstance::checkSetup(built.raycast), nullptr);
    // With the original back the setup passes again, which shows that the steering alone caused
    // both refusals, and deleteComponents then frees the right object.
    built.raycast.steering = steering;
    EXPECT_EQ(VehicleInstance::checkSetup(built.raycast), nullptr);
    deleteComponents(built);
}

TEST_F(VehicleInstanceTest, TheChassisAxesComeFromTheCoordinateSystem) {
    struct Case {
        i32 system;
        i32 up, forward, side;
    };
    const Case cases[] = {{0, 2, 1, 0}, {1, 1, 0, 2}, {4, 0, 2, 1}, {6, 1, 2, 0}, {9, 2, 0, 1}, {11, 2, 0, 1}};
    for (const Case& c : cases) {
        KartSetups setups;
        setups.chassis.coordinateSystem = c.system;
        // Keep the axles apart along this system's forward axis.
        for (i32 i = 0; i < 4; ++i) {
            Vector4 p;
            // The default hard points are laid out for forward along z. With forward along y, as
            // in system 0, the axles would coincide and the setup would be refused.
            p[c.forward] = i < 2 ? 0.7f : -0.7f;
            setups.suspension.hardPoint[i] = p;
        }
        Built built = buildComponents(setups);
        ASSERT_EQ(built.refusal, nullptr) << c.system;
        VehicleInstance* kart = VehicleInstance::create(built.raycast);
        EXPECT_EQ(kart->frictionSolver.upAxis, c.up) << c.system;
        EXPECT_EQ(kart->frictionSolver.forwardAxis, c.forward);
        EXPECT_EQ(kart->frictionSolver.sideAxis, c.side);
        // mass x (yaw inertia about up, roll about forward, pitch about side)
        Matrix3 inertia = kart->chassisBody->inertiaBody;
        // The three products are 60, 30 and 50, all different, so two swapped axes cannot pass
        // unnoticed.
        EXPECT_NEAR(inertia.at(c.up, c.up), 200.0f * 0.3f, 1e-3f);
        EXPECT_NEAR(inertia.at(c.forward, c.forward), 200.0f * 0.15f, 1e-3f);
        EXPECT_NEAR(inertia.at(c.side, c.side), 200.0f * 0.25f, 1e-3f);
        // This kart never went into the fixture's instance member, so TearDown does not free it.
        delete kart;
    }
}

// The vehicle holds its chassis awake while it exists: a parked kart's
// chassis never sleeps with the velocity its wheels last gave it.
TEST_F(VehicleInstanceTest, TheVehicleHoldsItsChassisAwake) {
    buildKart();
    EXPECT_EQ(chassis->keepAwakeCount, 1);
    // Fifty substeps are one second.
    step(50);
    EXPECT_TRUE(chassis->isActive());
    delete instance;
    // TearDown deletes this pointer too, and deleting null does nothing.
    instance = nullptr;
    EXPECT_EQ(chassis->keepAwakeCount, 0);
}

TEST_F(VehicleInstanceTest, AWheelInTheAirHangsAtFullLengthAndCarriesNothing) {
    buildKart();
    // High above the ground: no ray reaches it.
    const f32 p[3] = {0.0f, 5.0f, 0.0f};
    chassis->setPositionAndRotation(p, kIdentityQuaternion);
    step(2);
    for (i32 i = 0; i < 4; ++i) {
        const WheelRecord& wheel = instance->wheels->records[i];
        EXPECT_FALSE(wheel.inContact);
        EXPECT_NEAR(instance->suspension->force[i], 0.0f, 0.01f);
        EXPECT_EQ(wheel.surfaceFriction, 0.0f);
        EXPECT_EQ(wheel.skid, 0.0f);
        // With nothing to push it up, the wheel hangs the full rest length of 0.3 below its hard
        // point.
        EXPECT_NEAR(wheel.transform.translation[1], chassis->position.y - 0.3f, 0.02f);
    }
    // Only gravity acted (from the second substep on).
    EXPECT_NEAR(chassis->linearVelocity.y, -9.81f * kStep, 1e-4f);
    EXPECT_EQ(chassis->linearVelocity.x, 0.0f);
    // No wheel of this axle touches anything, so an average taken over its contacts would divide
    // by zero; the point must be a finite number all the same.
    EXPECT_TRUE(std::isfinite(instance->frictionSolver.records[0].contactPoint.x));
}

TEST_F(VehicleInstanceTest, AGroundAlongTheRayGivesAStillContactPoint) {
    buildKart();
    step(50);
    // A wall plane nearly along the wheel rays (its normal 0.05 off a right
    // angle to them), crossing the ray of wheel 1.
    handler.primitives.clear();
    addPlane(Vector4(1.0f, 0.05f, 0.0f));
    // The chassis moves, so a contact velocity of zero cannot simply come from a kart at rest.
    chassis->linearVelocity.set(1.0f, 0.0f, 3.0f);
    // This puts wheel 1 at x = 0, where x + 0.05 * y is 0.025 at y = 0.5: its ray starts just
    // outside the wall and crosses it at y = 0. Wheel 0, at x = -1.5, starts behind the plane and
    // finds no hit.
    chassis->setPositionAndRotation(std::array<f32, 3>{-0.75f, 0.5f, 0.0f}.data(), kIdentityQuaternion);
    // Called directly instead of stepping the world, so the chassis is still where it was just
    // placed.
    instance->updateBodies();
    const WheelRecord& wheel = instance->wheels->records[1];
    ASSERT_TRUE(wheel.inContact);
    EXPECT_FALSE(instance->wheels->records[0].inContact);
    EXPECT_EQ(lengthSquared(wheel.contactPointVelocity), 0.0f);
    // The normal points back against the ray.
    EXPECT_LT(dot(wheel.contactNormal, Vector4(0.0f, -1.0f, 0.0f)), 0.0f);
}

TEST_F(VehicleInstanceTest, ALockedWheelDoesNotTurnAndLocksItsAxle) {
    buildKart();
    // The kart starts 0.7 m up and needs this second to settle on its wheels.
    step(50);
    drive(-1.0f, 0.0f, 1.0f);
    instance->input->rawHandbrake = true;
    step(2);
    EXPECT_EQ(instance->wheels->records[2].spinRate, 0.0f);
    EXPECT_NE(instance->wheels->records[0].spinRate, 0.0f);
    // Record 1 belongs to the rear axle, whose wheels the handbrake holds; the front axle keeps
    // rolling.
    EXPECT_TRUE(instance->frictionSolver.records[1].locked);
    EXPECT_FALSE(instance->frictionSolver.records[0].locked);
    // Its wheels slide: slip = -forward speed.
    EXPECT_NEAR(instance->wheels->records[2].slipVelocity, -forwardSpeed(), 0.5f);
}

TEST_F(VehicleInstanceTest, TheFrameworkHoldsOneSkidTrackPerWheel) {
    buildKart();
    struct Case {
        i32 points;
        u32 expected;
    };
    // A negative count has to become 0 before it is stored as unsigned, or -5 would turn into more
    // than four thousand million points.
    for (const Case& c : {Case{16, 16}, Case{0, 0}, Case{-5, 0}}) {
        VehicleFrameworkSetup setup;
        setup.instance = instance;
        setup.numberOfSkidPoints = c.points;
        setup.name = "A kart with a name longer than thirty-one characters";
        VehicleFramework* framework = phNew<VehicleFramework>(MEMCLASS_VEHICLE, setup);
        // Thirty-one characters are kept, the trailing space among them, followed by the
        // terminator.
        EXPECT_STREQ(framework->name, "A kart with a name longer than ");
        ASSERT_EQ(framework->skidPoints.getWheelCount(), 4u);
        for (u32 w = 0; w < 4; ++w) {
            const SkidTrack& track = framework->skidPoints.getTrack(w);
            ASSERT_EQ(track.getPointCount(), c.expected);
            for (u32 i = 0; i < track.getPointCount(); ++i) EXPECT_EQ(lengthSquared(track.getPoint(i).a), 0.0f);
        }
        // The next row uses the same instance, so deleting a framework must leave the vehicle
        // alive.
        delete framework;
    }
    // With no instance set there is no wheel count to take, so no tracks are made.
    VehicleFramework empty{VehicleFrameworkSetup{}};
    EXPECT_EQ(empty.skidPoints.getWheelCount(), 0u);
    EXPECT_STREQ(empty.name, "");
}

}  // namespace
