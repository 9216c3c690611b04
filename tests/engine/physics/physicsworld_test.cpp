// Physics worlds: made from the list sizes as the front end makes them,
// stepped frame by frame, destroyed and made again.
#include <cmath>
#include <limits>

#include "engine/physics/physicsfixture.h"
#include "phbase/system/basesystem.h"
#include "phcollide/collisionevent.h"
#include "phdynamics/world/collisioneventdispatcher.h"
#include "phdynamics/world/contactrecordlistener.h"
#include "phdynamics/world/deactivationaction.h"
#include "phdynamics/world/physicsenvironment.h"
#include "phdynamics/world/standardsubspace.h"

namespace {

TEST_F(PhysicsTest, AWorldIsMadeFromTheListSizes) {
    // The capacities follow the order of kSizes: 16 bodies, 8 simulated bodies, 4 geometry records
    // and 2 vehicles.
    EXPECT_EQ(world->bodies->fixedCapacity, 16u);
    EXPECT_EQ(world->simulatedBodies->fixedCapacity, 8u);
    EXPECT_EQ(world->geometryRecords->fixedCapacity, 4u);
    EXPECT_EQ(world->vehicles->fixedCapacity, 2u);
    EXPECT_EQ(world->constraints->fixedCapacity, 0u) << "constraints grow as needed";
    EXPECT_EQ(world->time, 0.0f);
    StandardSubspace* subspace = world->scene->subspace;
    EXPECT_EQ(Physics_GetSubspace(world), subspace);
    EXPECT_EQ(subspace->getGravity().y, -9.81f);
    EXPECT_NE(subspace->getResolver(), nullptr) << "contacts are resolved";
    EXPECT_EQ(subspace->getDetectorHolder(), world->scene->detectorHolder);
    EXPECT_EQ(subspace->getCollisionEventListener(), world->contactListener)
        << "contact events pass the contact records first";
    EXPECT_EQ(world->scene->environment->getSubspaceCount(), 1);
    EXPECT_TRUE(BaseSystem::isInitialised());

    const f32 moon[3] = {0.0f, -1.62f, 0.0f};
    Physics_SetGravity(world, moon);
    EXPECT_EQ(subspace->getGravity().y, -1.62f);
}

TEST_F(PhysicsTest, AFullBodyPoolRefusesTheNextBody) {
    // Creating a body already takes its block from the pool, although none of these is added to
    // the world.
    for (u32 i = 0; i < kSizes[PHYSICS_LIST_BODIES]; ++i) ASSERT_NE(nullptr, Physics_CreateSphereBody(world, 1, 1));
    EXPECT_EQ(nullptr, Physics_CreateSphereBody(world, 1, 1));
    EXPECT_EQ(BlockPool_Count(world->bodies), kSizes[PHYSICS_LIST_BODIES]);
}

// The frame time is cut to 0.1 s and run in substeps of at most 1/50 s; a
// frame that takes no time steps nothing.
TEST_F(PhysicsTest, AFrameRunsInSubstepsOfAtMostAFiftiethOfASecond) {
    // The time given to Physics_StepWorld, the time the world should gain, and the step length the
    // subspace should report afterwards.
    struct Case {
        f32 frame;
        f32 advance;
        f32 substep;
    };
    // 0.25 is cut to 0.1 and run as five steps of 0.02. 0.021 is just over one step, so it becomes
    // two equal halves of 0.0105. NaN counts as a frame that is too long, and zero or negative
    // time as none.
    const Case cases[] = {
        {0.25f, 0.1f, 0.02f},
        {0.016f, 0.016f, 0.016f},
        {0.021f, 0.021f, 0.0105f},
        {std::numeric_limits<f32>::quiet_NaN(), 0.1f, 0.02f},
        {0.0f, 0.0f, 0.0f},
        {-0.5f, 0.0f, 0.0f},
    };
    // The cases share one world whose clock keeps running, so the advance is measured as a
    // difference.
    for (const Case& c : cases) {
        const f32 before = world->time;
        const f32 stepBefore = world->scene->subspace->getStepDelta();
        Physics_StepWorld(world, c.frame);
        EXPECT_NEAR(world->time - before, c.advance, 1e-6f) << c.frame;
        // The library keeps its clock as a whole part and a fraction; their sum must follow the
        // world's own time.
        const SplitReal now = world->scene->subspace->getCurrentTime();
        EXPECT_NEAR(static_cast<f32>(now.whole) + now.fraction, world->time, 1e-5f) << c.frame;
        // When nothing is stepped, the step length of the frame before remains, here the 0.02 of
        // the NaN case.
        const f32 substep = c.advance > 0.0f ? c.substep : stepBefore;
        EXPECT_NEAR(world->scene->subspace->getStepDelta(), substep, 1e-6f) << c.frame;
    }
}

TEST_F(PhysicsTest, DestroyingAWorldStopsTheLibraryAndTheNextWorldStartsItAgain) {
    addFloor();
    PhysicsBody* ball = addBall(0, 2, 0);
    Physics_SetBodySimulated(world, ball, true);
    run(0.5f);
    Physics_DestroyWorld(world);
    EXPECT_FALSE(BaseSystem::isInitialised());
    // remakeWorld begins by destroying the current world; clearing the pointer keeps it from
    // destroying this one twice.
    world = nullptr;
    remakeWorld();
    EXPECT_TRUE(BaseSystem::isInitialised());
    EXPECT_EQ(world->time, 0.0f) << "a race starts at time 0";
    EXPECT_EQ(BlockPool_Count(world->bodies), 0u);
}

// The callback is a plain function without a context argument, so its count lives here and the
// test resets it before stepping.
int g_contactEvents = 0;

bool CountContact(CollisionEvent& event) {
    if (event.type == EVENT_CONTACT) ++g_contactEvents;
    return false;
}

// Contact events reach the world's dispatcher only for watched bodies.
TEST_F(PhysicsTest, WatchedBodiesHaveTheirContactsRecorded) {
    addFloor();
    Physics_GetSubspace(world)->getCollisionEventDispatcher()->addCallback(CountContact, EVENT_CONTACT);
    // Three units to the side, so the two balls cannot touch. It falls 1.5 units and lands after
    // about 0.55 s.
    addBall(3, 2, 0);
    // This one falls 7.5 units, which takes about 1.24 s: after the first run below and within the
    // second.
    PhysicsBody* ball = addBall(0, 8, 0);
    Physics_WatchContacts(world, ball);
    g_contactEvents = 0;
    run(1.0f);
    EXPECT_EQ(g_contactEvents, 0) << "the unwatched ball has landed, the watched one not yet";
    run(1.0f);
    EXPECT_GT(g_contactEvents, 0);
    // Records are looked up by primitive, not by body.
    const ContactRecord* record = world->contactListener->getRecords(ball->rigidBody->primitives[0]);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->eventType, 2);
    EXPECT_EQ(record->partner, nullptr);
    EXPECT_EQ(record->period, 0.0f);
    // Unwatching also drops the records gathered so far.
    Physics_UnwatchContacts(world, ball);
    EXPECT_EQ(world->contactListener->getRecords(ball->rigidBody->primitives[0]), nullptr);
}

// Two balls dropped onto each other: they collide unless their pair or their
// groups are filtered.
TEST_F(PhysicsTest, PairFiltersAndCollisionGroupsLetBodiesPassThrough) {
    enum Filter { NONE, PAIR, GROUPS };
    for (Filter filter : {NONE, PAIR, GROUPS}) {
        // Each round needs its own floor and balls, because remakeWorld at the end of the loop
        // empties the pools.
        addFloor();
        PhysicsBody* lower = addBall(0, 0.6f, 0);
        PhysicsBody* upper = addBall(0, 2.0f, 0);
        if (filter == PAIR) Physics_AddPairFilter(world, lower, upper);
        if (filter == GROUPS) {
            // Bodies take their group as a bit, while the pair is disabled by numbers that count
            // from 1: bit 2 is group 3 and bit 3 is group 4.
            Physics_SetCollisionGroup(lower, 1u << 2);
            Physics_SetCollisionGroup(upper, 1u << 3);
            Physics_DisableGroupCollisions(world, 3, 4);
        }
        run(1.5f);
        f32 p[3];
        Physics_GetPosition(upper, p);
        // At rest the upper centre is near 1.5 on top of the lower ball, or near 0.5 on the floor;
        // 1.3 separates the two. The floor must stop it in every round, as only the collision
        // between the balls is filtered.
        EXPECT_EQ(p[1] > 1.3f, filter == NONE) << "resting on the lower ball, or through it onto the floor: " << filter;
        // Done after the last round too, which leaves TearDown a live world to destroy.
        remakeWorld();
    }
}

}  // namespace
