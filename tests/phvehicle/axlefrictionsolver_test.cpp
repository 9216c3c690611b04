#include <gtest/gtest.h>

#include <cmath>

#include "phbase/librarytest.h"
#include "phdynamics/world/boxprimitive.h"
#include "phvehicle/friction/axlefrictionsolver.h"

namespace {

// A chassis of mass 100 at the origin, upright, with forward +z, up +y and
// side -x; axle 0 at z = +0.6 and axle 1 at z = -0.6, on the ground 0.5
// below the centre of mass.
class AxleFrictionTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        chassis = phNew<RigidBody>(MEMCLASS_BODY);
        attachBox(*chassis, Vector4(0.5f, 0.25f, 1.0f), 100.0f);
        solver = new AxleFrictionSolver(2);
        solver->chassisBody = chassis;
        solver->upAxis = 1;
        solver->forwardAxis = 2;
        solver->sideAxis = 0;
        setFactors(1.0f);
        for (int a = 0; a < 2; ++a) setAxle(a, 0.0f);
    }
    void TearDown() override {
        delete solver;
        delete chassis;
        LibraryTest::TearDown();
    }

    void setFactors(f32 f) { solver->pitchFactorTorque = solver->rollFactorTorque = solver->yawFactorTorque = f; }
    AxleFrictionRecord& setAxle(int a, f32 load, f32 push = 0.0f, bool locked = false) {
        AxleFrictionRecord& r = solver->records[a];
        r.contactPoint.set(0.0f, -0.5f, a == 0 ? 0.6f : -0.6f);
        r.sideDirection.set(-1.0f, 0.0f, 0.0f);
        r.forwardDirection.set(0.0f, 0.0f, 1.0f);
        r.friction = 1.0f;
        r.viscosityFriction = 0.0f;
        r.suspensionForce = load;
        r.driveTorque = push;
        r.wheelMass = 10.0f;
        r.locked = locked;
        return r;
    }
    AxleFrictionResult& result(int a) { return solver->block->results[a]; }

    RigidBody* chassis = nullptr;
    AxleFrictionSolver* solver = nullptr;
};

TEST_F(AxleFrictionTest, CarriedSlipDecaysWithTheStepLength) {
    struct Case {
        f32 dt, factor;
    };
    for (const Case& c : {Case{0.02f, 0.96f}, Case{0.1f, 0.8f}, Case{0.4f, 0.2f}, Case{1.0f, 0.2f}}) {
        result(0).slipVelocity = 1.0f;
        solver->solve(c.dt);
        // Without load nothing grips: the slip only decays.
        EXPECT_NEAR(solver->getResult0(0), c.factor, 1e-6f) << c.dt;
        EXPECT_EQ(solver->getResult1(0), 0.0f);
    }
}

TEST_F(AxleFrictionTest, TheFrictionCircleEdgeCases) {
    struct Case {
        const char* name;
        f32 load, push;
        bool locked;
        Vector4 velocity;
        f32 slip, skid, sideForce;
        // The forward impulse left for the next solve, and the chassis's
        // forward speed after this one (within the margin).
        f32 forwardImpulse, forwardSpeed, margin;
    };
    const Case cases[] = {
        // No load: limit 0; the push turns the wheels: slip + dt T / m.
        {"unloaded", 0.0f, 100.0f, false, Vector4(0, 0, 0), 0.02f * 100.0f / 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1e-3f},
        // Within the circle the wheels grip: no slip, no skid.
        {"gripping", 1000.0f, 100.0f, false, Vector4(0, 0, 0), 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 1e-3f},
        // A locked axle on mass 100 with dt 0.02 brakes sideways with -150 x
        // velocity, and along its rolling direction at once: two locked
        // axles share the stop, which takes at least half the speed and
        // never turns it back. The wheels stop: slip = -forward velocity.
        {"locked", 1e6f, 0.0f, true, Vector4(-1, 0, 2), -2.0f, 0.0f, -150.0f / 0.02f, 0.0f, 0.5f, 0.5f},
        // A locked axle whose load cannot hold it skids at its limit, 2 per
        // axle off the chassis's 200.
        {"locked and sliding", 100.0f, 0.0f, true, Vector4(0, 0, 2), -2.0f, 0.02f * 100.0f, 0.0f, 0.0f, 2.0f - 0.04f, 1e-3f},
        // A push beyond the circle keeps the rest in the wheels.
        {"wheelspin", 100.0f, 1000.0f, false, Vector4(0, 0, 0), (20.0f - 2.0f) / 10.0f, 0.0f, 0.0f, 2.0f, 0.0f, 1e-3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int a = 0; a < 2; ++a) {
            setAxle(a, c.load, c.push, c.locked);
            result(a) = AxleFrictionResult();
        }
        chassis->linearVelocity = c.velocity;
        chassis->angularVelocity.setZero();
        solver->solve(0.02f);
        for (int a = 0; a < 2; ++a) {
            EXPECT_NEAR(solver->getResult0(a), c.slip, 1e-3f);
            EXPECT_NEAR(solver->getResult1(a), c.skid, 1e-3f);
            // A clamped pair is solved again, axle 1 first: axle 0 then
            // meets the side velocity that axle 1's impulse left.
            if (a == 1 || !c.locked) {
                EXPECT_NEAR(solver->getResult2(a), c.sideForce, 1e-2f);
            }
            EXPECT_NEAR(result(a).forwardImpulse, c.forwardImpulse, 1e-3f);
        }
        EXPECT_NEAR(chassis->linearVelocity.z, c.forwardSpeed, c.margin);
    }
}

TEST_F(AxleFrictionTest, AForwardImpulseReachesTheChassisAtTheNextSolve) {
    setAxle(0, 1000.0f, 100.0f);
    setAxle(1, 1000.0f, 100.0f);
    solver->solve(0.02f);
    EXPECT_EQ(chassis->linearVelocity.z, 0.0f);
    setAxle(0, 1000.0f);
    setAxle(1, 1000.0f);
    solver->solve(0.02f);
    // Two axles of 2 each on mass 100.
    EXPECT_NEAR(chassis->linearVelocity.z, 4.0f / 100.0f, 1e-5f);
}

TEST_F(AxleFrictionTest, TorqueFactorsScaleTheLeverArmsOfTheSideImpulses) {
    for (f32 factor : {0.0f, 1.0f}) {
        setFactors(factor);
        setAxle(0, 5000.0f);
        setAxle(1, 5000.0f);
        chassis->linearVelocity.set(0.5f, 0.0f, 0.0f);
        chassis->angularVelocity.setZero();
        solver->solve(0.02f);
        EXPECT_LT(chassis->linearVelocity.x, 0.5f);
        if (factor == 0.0f) {
            // Without lever arms every friction impulse is purely linear.
            EXPECT_EQ(lengthSquared(chassis->angularVelocity), 0.0f);
        } else {
            // At the true contact points, below the centre of mass, the side
            // impulses stop the contact points and roll the chassis.
            EXPECT_GT(std::fabs(chassis->angularVelocity.z), 0.01f);
            Vector4 contact;
            chassis->getPointVelocity(contact, solver->records[0].contactPoint);
            EXPECT_NEAR(contact.x, 0.0f, 1e-4f);
        }
    }
}

TEST_F(AxleFrictionTest, TheEqualiserSplitsTheLoadByTheAxlesDistances) {
    // All of the load measured on axle 1; axle 0 pushes.
    struct Case {
        f32 equaliser;
        f32 slip0;
    };
    // First solve measures the wheel base; the second uses it.
    for (const Case& c : {Case{0.0f, 0.02f * 100.0f / 10.0f}, Case{1.0f, 0.0f}}) {
        solver->frictionEqualiser = c.equaliser;
        for (int i = 0; i < 2; ++i) {
            result(0) = AxleFrictionResult();
            setAxle(0, 0.0f, 100.0f);
            setAxle(1, 2000.0f);
            solver->solve(0.02f);
        }
        // With the equaliser at 1 and the centre of mass midway, each axle
        // carries half the load, and axle 0 grips.
        EXPECT_NEAR(solver->getResult0(0), c.slip0, 1e-5f) << c.equaliser;
    }
}

TEST_F(AxleFrictionTest, SteeringKicksTheYawRate) {
    // No friction at all, so only the kicks turn the chassis.
    for (int a = 0; a < 2; ++a) setAxle(a, 500.0f).friction = 0.0f;
    solver->records[0].friction = solver->records[1].friction = 0.0f;
    solver->extraTorqueFactor = 2.0f;
    solver->extraAngularImpulseFactor = 1.0f;
    solver->steeringInput = 1.0f;
    solver->steeringAngle = 0.3f;
    chassis->linearVelocity.set(0.0f, 0.0f, 10.0f);
    // The first solve divides the steering change by a wheel base of 10^6:
    // its kick is the input's, dt x input x factor.
    solver->solve(0.02f);
    EXPECT_NEAR(chassis->angularVelocity.y, 0.04f, 1e-4f);
    EXPECT_NEAR(solver->block->wheelBase, 1.2f, 1e-5f);

    // Unloaded steps keep the last steering term: the whole change since the
    // last loaded step comes at the next loaded one, over the wheel base.
    solver->steeringInput = 0.0f;
    for (int a = 0; a < 2; ++a) solver->records[a].suspensionForce = 0.0f;
    solver->steeringAngle = 0.5f;
    solver->solve(0.02f);
    EXPECT_EQ(solver->block->lastSteeringTerm, 0.3f);
    for (int a = 0; a < 2; ++a) solver->records[a].suspensionForce = 500.0f;
    const f32 before = chassis->angularVelocity.y;
    solver->solve(0.02f);
    EXPECT_NEAR(chassis->angularVelocity.y - before, 0.2f * 10.0f / 1.2f, 1e-3f);
}

TEST_F(AxleFrictionTest, AxlesAtOnePlaceGiveNoNotANumber) {
    // A zero wheel base: the steering kick and the load split that divide by
    // it are left out.
    solver->frictionEqualiser = 1.0f;
    solver->extraAngularImpulseFactor = 1.0f;
    chassis->linearVelocity.set(0.3f, 0.0f, 5.0f);
    for (int i = 0; i < 3; ++i) {
        for (int a = 0; a < 2; ++a) setAxle(a, 1000.0f, 50.0f).contactPoint.set(0.0f, -0.5f, 0.0f);
        solver->steeringAngle = 0.1f * static_cast<f32>(i);
        solver->solve(0.02f);
    }
    EXPECT_EQ(solver->block->wheelBase, 0.0f);
    for (int a = 0; a < 2; ++a) {
        EXPECT_TRUE(std::isfinite(solver->getResult0(a)));
        EXPECT_TRUE(std::isfinite(solver->getResult2(a)));
    }
    EXPECT_TRUE(std::isfinite(length(chassis->linearVelocity)));
    EXPECT_TRUE(std::isfinite(length(chassis->angularVelocity)));
}

TEST_F(AxleFrictionTest, AnImmovableChassisGetsNoFrictionAndNoNotANumber) {
    chassis->setMass(0.0f);
    for (int a = 0; a < 2; ++a) setAxle(a, 1000.0f, 100.0f);
    solver->steeringInput = 1.0f;
    solver->extraTorqueFactor = 1.0f;
    for (int i = 0; i < 3; ++i) solver->solve(0.02f);
    for (int a = 0; a < 2; ++a) {
        EXPECT_TRUE(std::isfinite(solver->getResult0(a)));
        EXPECT_TRUE(std::isfinite(solver->getResult1(a)));
        EXPECT_TRUE(std::isfinite(solver->getResult2(a)));
    }
    EXPECT_EQ(lengthSquared(chassis->linearVelocity), 0.0f);
    EXPECT_EQ(lengthSquared(chassis->angularVelocity), 0.0f);
    // Missing axles answer 0.
    EXPECT_EQ(solver->getResult0(2), 0.0f);
}

}  // namespace
