#include <gtest/gtest.h>

#include <vector>

#include "boxprimitive.h"
#include "phbase/countingmemory.h"
#include "phbase/librarytest.h"
#include "phbase/system/basesystem.h"
#include "phdynamics/world/deactivationaction.h"
#include "phdynamics/world/simulationsystem.h"
#include "phdynamics/world/subspace.h"

namespace {

// A world set up as the engine sets it up: one simulation system whose bodies
// integrate themselves.
class WorldTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        world = phNew<Subspace>(MEMCLASS_WORLD, nullptr);
        system = phNew<SimulationSystem>(MEMCLASS_BODY);
        world->addSystem(system, false);
        system->setWorldIntegrates(true);
        system->setIntegrator(SimulationSystem::INTEGRATOR_EULER);
    }
    void TearDown() override {
        for (RigidBody* body : bodies) delete body;
        delete system;
        delete world;
        LibraryTest::TearDown();
    }

    RigidBody* addBody(f32 x) {
        RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
        attachBox(*body, Vector4(0.5f, 0.5f, 0.5f), 2.0f);
        const f32 p[3] = {x, 0.0f, 0.0f};
        body->setPositionAndRotation(p, kIdentityQuaternion);
        system->addRigidBody(body);
        bodies.push_back(body);
        return body;
    }

    // One frame of 1/16 s in two substeps, as the engine steps.
    void frame() {
        ++frames;
        SplitReal t;
        t.set(frames / 16.0f);
        world->step(t, 2);
    }

    Subspace* world = nullptr;
    SimulationSystem* system = nullptr;
    std::vector<RigidBody*> bodies;
    int frames = 0;
};

TEST_F(WorldTest, ARestingBodyFallsAsleepAndAnImpulseWakesIt) {
    world->setGravity(Vector4(0.0f, 0.0f, 0.0f));
    world->getDeactivationAction()->setPeriods(0.25f, 10.0f);
    RigidBody* body = addBody(0.0f);
    // The short test first runs after 0.25 s (frame 5) and takes its
    // references; exactly 0.25 s later (frame 9) it is not due; at frame 10 it
    // finds the body still.
    for (int i = 0; i < 9; ++i) frame();
    EXPECT_TRUE(body->isActive());
    EXPECT_NE(body->freezeRadiusSquared, -1.0f);
    frame();
    EXPECT_FALSE(body->isActive());
    EXPECT_EQ(system->getActiveBodyCount(), 1);  // rebuilt at the next integration
    frame();
    EXPECT_EQ(system->getActiveBodyCount(), 0);

    // Asleep, it is neither integrated nor tested.
    body->linearVelocity.set(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 8; ++i) frame();
    EXPECT_EQ(body->position.x, 0.0f);
    body->linearVelocity.setZero();

    // An impulse wakes it: it moves and stays awake while it moves.
    body->setActive(true, true);
    const Vector4 impulse(4.0f, 0.0f, 0.0f);
    body->linearVelocity += impulse * body->inverseMass;
    for (int i = 0; i < 16; ++i) frame();
    EXPECT_TRUE(body->isActive());
    EXPECT_NEAR(body->position.x, 2.0f, 1e-4f);

    // Once it stops it falls asleep again within two short periods.
    body->linearVelocity.setZero();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FALSE(body->isActive());
}

// A body found still goes to sleep without the velocity it kept: a creep too
// slow for the freeze test, or the last step's gravity a contact would have
// taken away, must not throw it when it wakes.
TEST_F(WorldTest, ABodyGoesToSleepWithoutVelocity) {
    world->setGravity(Vector4(0.0f, 0.0f, 0.0f));
    world->getDeactivationAction()->setPeriods(0.25f, 10.0f);
    RigidBody* body = addBody(0.0f);
    body->linearVelocity.set(0.01f, 0.0f, 0.0f);
    body->angularVelocity.set(0.0f, 0.001f, 0.0f);
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_FALSE(body->isActive());
    EXPECT_EQ(length(body->linearVelocity), 0.0f);
    EXPECT_EQ(length(body->angularVelocity), 0.0f);
}

TEST_F(WorldTest, FallingAndSleepingBodiesAreNotFrozen) {
    world->setGravity(Vector4(0.0f, -9.81f, 0.0f));
    RigidBody* falling = addBody(0.0f);
    RigidBody* asleep = addBody(5.0f);
    asleep->setActive(false, false);
    RigidBody* held = addBody(10.0f);
    held->keepAwake(true);
    held->setPinned(false);
    for (int i = 0; i < 48; ++i) frame();
    EXPECT_TRUE(falling->isActive());
    EXPECT_LT(falling->position.y, -10.0f);
    // A sleeping body is never tested.
    EXPECT_EQ(asleep->freezeRadiusSquared, -1.0f);
    EXPECT_EQ(asleep->position.y, 0.0f);
    EXPECT_TRUE(held->isActive());
}

TEST_F(WorldTest, SteppingAllocatesNothingAfterWarmUp) {
    world->setGravity(Vector4(0.0f, -9.81f, 0.0f));
    SimulationSystem* rungeKutta = phNew<SimulationSystem>(MEMCLASS_BODY);
    world->addSystem(rungeKutta, false);
    rungeKutta->setIntegrator(SimulationSystem::INTEGRATOR_RUNGE_KUTTA);
    rungeKutta->setMaxStep(0.01f);
    for (int i = 0; i < 40; ++i) {
        RigidBody* body = addBody(static_cast<f32>(i));
        if (i % 2) body->setActive(false, true);
        if (i % 3 == 0) {
            system->removeRigidBody(body);
            rungeKutta->addRigidBody(body);
        }
    }
    for (int i = 0; i < 20; ++i) frame();
    {
        CountingMemory counting;
        for (int i = 0; i < 100; ++i) frame();
        EXPECT_EQ(counting.allocations.size(), 0u);
        EXPECT_EQ(counting.frees.size(), 0u);
    }
    for (RigidBody* body : bodies) rungeKutta->removeRigidBody(body);
    delete rungeKutta;
}

}  // namespace
