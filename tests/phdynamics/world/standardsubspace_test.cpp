/*
 * Steps whole worlds against the scripted detector and compares the phases they run with an
 * expected list. The detector and the recording system write to one shared log, so the order
 * between collision work and system work can be checked directly, while the timers show which
 * phases were entered. Later tests place boxes to cause contacts and penetrations and follow the
 * resulting events to the callbacks. Log, timer counts and g_events all add up over steps, so a
 * test that steps again has to clear them or reckon with the earlier values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phbase/debugutil/monitorstack.h"
#include "phdynamics/world/collisiondetectorholder.h"
#include "phdynamics/world/collisioneventdispatcher.h"
#include "phdynamics/world/contactrecordlistener.h"
#include "phdynamics/world/simulationsystem.h"
#include "phdynamics/world/standardsubspace.h"
#include "scripteddetector.h"
#include "splittimes.h"

namespace {

// Drops the times, so that whole sequences can be compared as plain strings.
std::vector<std::string> names(const StepLog& log) {
    std::vector<std::string> out;
    for (const StepCall& call : log) out.push_back(call.what);
    return out;
}

// The count is a running total, not the number for the last step.
int timerCount(const char* path) {
    return MonitorStack::getInstance()->getMonitor(path, nullptr, MONITOR_LABEL)->getCount();
}

// A standard world with a scripted detector and one recording system, all
// writing to one log.
class StandardWorldTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        world = phNew<StandardSubspace>(MEMCLASS_WORLD, nullptr);
        detector = phNew<ScriptedDetector>(MEMCLASS_COLLISION, 0.1f, &log);
        // From here on the detector is reached through its holder, and TearDown() deletes the
        // holder without a separate delete for the detector.
        holder = phNew<CollisionDetectorHolder>(MEMCLASS_COLLISION, detector);
        world->setDetectorHolder(holder);
        system = phNew<RecordingSystem>(MEMCLASS_BODY, &log);
        world->addSystem(system, false);
    }
    void TearDown() override {
        // The world goes first, while the system and the detector holder it refers to still exist.
        // The bodies outlast the holder because the detector's list points at their boxes, and the
        // library is shut down last.
        delete world;
        delete system;
        delete holder;
        for (RigidBody* body : bodies) delete body;
        LibraryTest::TearDown();
    }

    // A resting body with one box, seen by the detector.
    BoxPrimitive* addBox(f32 x) {
        RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
        BoxPrimitive* box = attachBox(*body, Vector4(0.5f, 0.5f, 0.5f), 1.0f);
        const f32 p[3] = {x, 0.0f, 0.0f};
        body->setPositionAndRotation(p, kIdentityQuaternion);
        bodies.push_back(body);
        detector->add(box);
        return box;
    }

    StepLog log;
    StandardSubspace* world = nullptr;
    ScriptedDetector* detector = nullptr;
    CollisionDetectorHolder* holder = nullptr;
    RecordingSystem* system = nullptr;
    std::vector<RigidBody*> bodies;
};

TEST_F(StandardWorldTest, ASubstepRunsThePhasesInOrder) {
    // Both listeners must be set, or the two event phases do not appear in the log.
    world->setPhantomEventListener(world->getCollisionEventDispatcher());
    world->setCollisionEventListener(world->getCollisionEventDispatcher());
    world->step(at(0.04f), 2);

    // With no boxes in the detector there is nothing to recover, so no query or wake entry stands
    // between detection and actions.
    const std::vector<std::string> substep = {"integrate",    "bounds", "inactive pairs", "clear pairs",
                                              "detect",       "actions", "phantom events", "contact events"};
    std::vector<std::string> expected = substep;
    expected.insert(expected.end(), substep.begin(), substep.end());
    EXPECT_EQ(names(log), expected);
    // Integration and actions work toward the end of their substep.
    EXPECT_NEAR(log[0].time.fraction, 0.02f, 1e-6f);
    // Each substep writes eight entries: 0 and 5 are the integration and actions of the first, and
    // 8 is the integration of the second. The step to 0.04 in two substeps therefore shows the
    // times 0.02 and 0.04.
    EXPECT_NEAR(log[5].time.fraction, 0.02f, 1e-6f);
    EXPECT_NEAR(log[8].time.fraction, 0.04f, 1e-6f);
    EXPECT_NEAR(world->getCurrentTime().fraction, 0.04f, 1e-6f);
    // Detection runs with half the collision tolerance; afterwards it is 0.
    EXPECT_FLOAT_EQ(detector->workingToleranceAtDetect, 0.05f);
    EXPECT_EQ(detector->getWorkingTolerance(), 0.0f);

    struct Timer {
        const char* path;
        int count;
    };
    const Timer timers[] = {
        {"/Timer/Physics/Dynamics", 4},  // two scopes of one name per substep
        {"/Timer/Physics/Resolution", 2},
        {"/Timer/Physics/Integration", 2},
        {"/Timer/Physics/Zero Order", 2},
        {"/Timer/Physics/Bounding V", 2},
        {"/Timer/Physics/Phantom/Reb. Inactive Pairs", 2},
        {"/Timer/Physics/Detection", 2},
        {"/Timer/Physics/Interpenetration", 0},
        {"/Timer/Physics/Actions", 2},
        {"/Timer/Physics/Events", 2},
        {"/Timer/Physics/Events/Fire Phantom Events", 2},
        {"/Timer/Physics/Events/Fire Collision Events", 2},
    };
    for (const Timer& t : timers) EXPECT_EQ(timerCount(t.path), t.count) << t.path;
    // A timer left open would also put the paths of later timers in the wrong place.
    EXPECT_EQ(MonitorStack::getInstance()->getOpenTimerCount(), 0);
}

TEST_F(StandardWorldTest, WithoutListenersTheEventsPhaseSendsNothing) {
    world->step(at(0.02f), 1);
    EXPECT_EQ(names(log), (std::vector<std::string>{"integrate", "bounds", "inactive pairs", "clear pairs", "detect",
                                                    "actions"}));
    // The events phase is still entered and timed; only the two parts that send to a listener are
    // left out.
    EXPECT_EQ(timerCount("/Timer/Physics/Events"), 1);
    EXPECT_EQ(timerCount("/Timer/Physics/Events/Fire Phantom Events"), 0);
    EXPECT_EQ(timerCount("/Timer/Physics/Events/Fire Collision Events"), 0);
}

TEST_F(StandardWorldTest, APenetrationIsRecoveredBeforeTheActions) {
    BoxPrimitive* a = addBox(0.0f);
    // The gap is 0.9 - 1 = -0.1, so this pair is both a penetration and a contact, which is the
    // one contact counted in "wake 1".
    addBox(0.9f);  // resting bodies that overlap cannot be moved apart
    world->step(at(0.02f), 1);
    EXPECT_EQ(names(log), (std::vector<std::string>{"integrate", "bounds", "inactive pairs", "clear pairs", "detect",
                                                    "query", "wake 1", "actions"}));
    EXPECT_EQ(timerCount("/Timer/Physics/Interpenetration"), 1);
    ASSERT_EQ(detector->getToleratedPairs().getSize(), 1);
    // The box added first comes first in the pair, because the detector forms its pairs in list
    // order.
    EXPECT_EQ(detector->getToleratedPairs()[0].first, a);
    // A tolerated pair does not count as a penetration again.
    log.clear();
    world->step(at(0.04f), 1);
    // The boxes still overlap, but detect() now leaves the tolerated pair out. The total stays at
    // 1, so the second step did not enter the recovery.
    EXPECT_EQ(timerCount("/Timer/Physics/Interpenetration"), 1);
}

TEST_F(StandardWorldTest, WithoutADetectorTheBaseSimulationRuns) {
    // The holder still belongs to the fixture, which deletes it at the end.
    world->setDetectorHolder(nullptr);
    world->step(at(0.02f), 1);
    EXPECT_EQ(names(log), (std::vector<std::string>{"integrate", "bounds", "actions"}));
    EXPECT_EQ(timerCount("/Timer/Physics/Phantom/Reb. Inactive Pairs"), 0);
}

TEST_F(StandardWorldTest, OnlySimulationSystemsJoinAndTheirBodiesIntegrateThemselves) {
    // The fixture's own system is made without the last argument and is accepted. With 2 there,
    // the world leaves this one out, so it gets no index and no subspace.
    RecordingSystem* other = phNew<RecordingSystem>(MEMCLASS_BODY, &log, 2);
    world->addSystem(other, false);
    SimulationSystem* simulation = phNew<SimulationSystem>(MEMCLASS_BODY);
    world->addSystem(simulation, false);
    // Joining the world has already switched on integration by the world, so choosing Euler now
    // removes the integrator instead of installing one.
    simulation->setIntegrator(SimulationSystem::INTEGRATOR_EULER);
    EXPECT_EQ(world->getSystemCount(), 2);
    EXPECT_EQ(world->getSystem(1), simulation);
    EXPECT_EQ(other->getSubspace(), nullptr);
    EXPECT_TRUE(simulation->getWorldIntegrates());
    EXPECT_EQ(simulation->getIntegrator(), nullptr);
    delete simulation;
    delete other;
}

struct Delivered {
    i32 type;
    Primitive* first;
    Primitive* second;
};
// Kept outside the fixture because the callbacks are plain functions without access to it. Each
// test clears it before stepping.
std::vector<Delivered> g_events;

// Copies the type from the event instead of assuming a contact, so the same function also serves
// for penetrations below.
bool onContact(CollisionEvent& event) {
    g_events.push_back({event.type, event.first, event.second});
    return true;
}
bool onPhantom(CollisionEvent& event) {
    g_events.push_back({event.type, event.first, event.second});
    return true;
}

TEST_F(StandardWorldTest, EventsReachTheEngineCallbacksThroughTheRecordListener) {
    // Wired as the engine wires its world.
    CollisionEventDispatcher* dispatcher = world->getCollisionEventDispatcher();
    dispatcher->addCallback(onContact, EVENT_CONTACT);
    world->setPhantomEventListener(dispatcher);
    dispatcher->addCallback(onPhantom, EVENT_PHANTOM);
    ContactRecordListener* listener = phNew<ContactRecordListener>(MEMCLASS_EVENT, dispatcher, world);
    // Contacts pass through the record listener before they reach the dispatcher, while phantom
    // events go to the dispatcher directly. That is why only watched contacts arrive but the
    // phantom pair needs no record.
    world->setCollisionEventListener(listener);

    BoxPrimitive* a = addBox(0.0f);
    BoxPrimitive* b = addBox(1.05f);  // touches a
    BoxPrimitive* c = addBox(5.0f);
    addBox(6.05f);  // touches c, but nobody watches either
    // The detector adds this pair again at each detect(), so one phantom event is expected per
    // substep.
    detector->phantoms.push_back({a, c});
    // Only b is watched and no partner is named; its contact with a, at a gap of 0.05, must still
    // be reported.
    listener->addRecord(b, nullptr, 10.0f, 0.0f, EVENT_CONTACT);

    g_events.clear();
    world->step(at(0.3f), 10);  // substeps at 0, 0.03, ... 0.27
    std::vector<i32> types;
    for (const Delivered& d : g_events) types.push_back(d.type);
    std::vector<i32> expected;
    for (int substep = 0; substep < 10; ++substep) {
        expected.push_back(EVENT_PHANTOM);  // phantom events come first
        // Substeps 4 and 8 are at 0.12 and 0.24 s. Counting from 0, each is the first multiple of
        // 0.03 that lies more than 0.1 s after the one before: 0.09 is too early, and so is 0.21
        // after 0.12.
        if (substep == 4 || substep == 8) expected.push_back(EVENT_CONTACT);
    }
    EXPECT_EQ(types, expected);
    for (const Delivered& d : g_events) {
        if (d.type != EVENT_CONTACT) continue;
        // The detector's record has a first, since a was added earlier, so the listener has to
        // swap the two for the watcher b.
        EXPECT_EQ(d.first, b);  // seen from the watched collidable
        EXPECT_EQ(d.second, a);
    }
    delete listener;
}

TEST(BaseWorldEvents, APenetrationThatStepsBackCannotRemoveIsReportedOnce) {
    // This test has no fixture, so it starts and quits the library itself. The inner scope
    // destroys the world, holder and bodies before the library is shut down.
    StartLibraryQuietly();
    {
        Subspace world(nullptr);
        // Without a log the detector records no calls; this test looks only at the delivered
        // events.
        ScriptedDetector* detector = phNew<ScriptedDetector>(MEMCLASS_COLLISION, 0.1f, nullptr);
        CollisionDetectorHolder holder(detector);
        world.setDetectorHolder(&holder);
        CollisionEventDispatcher* dispatcher = world.getCollisionEventDispatcher();
        dispatcher->addCallback(onContact, EVENT_PENETRATION);
        // No collision listener is set here, so the penetration event has to arrive through the
        // phantom listener.
        world.setPhantomEventListener(dispatcher);
        RigidBody a;
        RigidBody b;
        // Neither body is given a position, so the centres coincide and the distance is 0 - 1 =
        // -1, a deep overlap.
        BoxPrimitive* boxA = attachBox(a, Vector4(0.5f, 0.5f, 0.5f), 1.0f);
        BoxPrimitive* boxB = attachBox(b, Vector4(0.5f, 0.5f, 0.5f), 1.0f);
        detector->add(boxA);
        detector->add(boxB);
        g_events.clear();
        world.step(at(0.02f), 1);
        ASSERT_EQ(g_events.size(), 1u);
        EXPECT_EQ(g_events[0].type, EVENT_PENETRATION);
        EXPECT_EQ(g_events[0].first, boxA);
        EXPECT_EQ(g_events[0].second, boxB);
    }
    BaseSystem::quit();
}

}  // namespace
