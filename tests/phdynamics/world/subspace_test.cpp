/*
 * Checks how a Subspace starts out, how systems and world actions join and leave it, how its
 * resolver and detector holder are swapped, and what a step runs. Steps go through the world
 * itself or through a PhysicsEnvironment, and the results are read from fakes, the monitor stack
 * or a CountingMemory. Objects made with phNew are deleted by the test that made them, in
 * differing orders, because owner links must hold up whichever side goes first. The last test
 * starts and quits the library itself, so that its CountingMemory sees the whole run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "phbase/countingmemory.h"
#include "phbase/debugutil/monitorstack.h"
#include "phcollide/collisiondetector.h"
#include "phcollide/contactresolver.h"
#include "phdynamics/world/collisiondetectorholder.h"
#include "phdynamics/world/collisioneventdispatcher.h"
#include "phdynamics/world/deactivationaction.h"
#include "phdynamics/world/physicsenvironment.h"
#include "phdynamics/world/subspace.h"
#include "phdynamics/world/worldfakes.h"
#include "splittimes.h"

namespace {

using SubspaceTest = LibraryTest;

TEST_F(SubspaceTest, ConstructionDefaults) {
    Subspace world(nullptr);
    EXPECT_EQ(world.getGravity().y, -9.8f);
    EXPECT_EQ(world.getShapeTolerance(), 1.5f);
    EXPECT_TRUE(world.isSimulationEnabled());
    // dynamic_cast turns a null pointer into null, so this checks both that a resolver exists and
    // that it has the right type.
    EXPECT_NE(dynamic_cast<DefaultResolver*>(world.getResolver()), nullptr);
    EXPECT_NE(world.getCollisionEventDispatcher(), nullptr);
    // The deactivation action is the world's first action and child.
    ASSERT_NE(world.getDeactivationAction(), nullptr);
    EXPECT_EQ(world.getWorldActionCount(), 1);
    EXPECT_EQ(world.childCount(), 1);
    EXPECT_EQ(world.child(0), world.getDeactivationAction());
    // An index past either end answers null.
    EXPECT_EQ(world.child(1), nullptr);
    EXPECT_EQ(world.child(-1), nullptr);
    EXPECT_EQ(world.getDeactivationAction()->getShortPeriod(), 0.2f);
    EXPECT_EQ(world.getDeactivationAction()->getLongPeriod(), 10.0f);
    EXPECT_TRUE(world.getDeactivationAction()->isEnabled());
    EXPECT_FALSE(world.isIntegrating());
    // With no detector holder set, the tolerance reads 0 and detect() reports false.
    EXPECT_EQ(world.getCollisionTolerance(), 0.0f);
    EXPECT_FALSE(world.detect(false));
}

// Deleting a member is enough to take it out of the world: no remove call is made here. The log is
// declared before the world and so outlives it.
TEST_F(SubspaceTest, MembersLeaveTheWorldWhenDestroyed) {
    StepLog log;
    Subspace world(nullptr);
    RecordingSystem* a = phNew<RecordingSystem>(MEMCLASS_BODY, &log);
    RecordingSystem* b = phNew<RecordingSystem>(MEMCLASS_BODY, &log);
    RecordingSystem* c = phNew<RecordingSystem>(MEMCLASS_BODY, &log);
    world.addSystem(a, false);
    world.addSystem(b, false);
    world.addSystem(c, true);  // at front: c, a, b
    ASSERT_EQ(world.getSystemCount(), 3);
    EXPECT_EQ(world.getSystem(0), c);
    EXPECT_EQ(world.getSystem(1), a);
    EXPECT_EQ(a->getSubspace(), &world);
    // The link records which of the owner's lists holds the member, the same index that
    // childEvent() takes below.
    ASSERT_EQ(a->getOwnerLinkCount(), 1);
    EXPECT_EQ(a->getOwnerLink(0).listIndex(), Subspace::LIST_SYSTEMS);

    RecordingWorldAction* act = phNew<RecordingWorldAction>(MEMCLASS_ACTION, &log);
    EXPECT_EQ(world.addWorldAction(act), act);
    // Adding an action a second time returns it again but makes no second entry or owner link.
    EXPECT_EQ(world.addWorldAction(act), act);
    EXPECT_EQ(world.getWorldActionCount(), 2);
    EXPECT_EQ(act->getOwnerLinkCount(), 1);
    // Three systems and two actions. Systems are numbered first, so index 3 is the deactivation
    // action and index 4 is act.
    EXPECT_EQ(world.childCount(), 5);
    EXPECT_EQ(world.child(4), act);

    // c stands at the front, so its removal has to move a and b down without changing their order.
    delete c;
    EXPECT_EQ(world.getSystemCount(), 2);
    EXPECT_EQ(world.getSystem(0), a);
    EXPECT_EQ(world.getSystem(1), b);
    delete act;
    EXPECT_EQ(world.getWorldActionCount(), 1);
    // Other events and unknown lists change nothing.
    EXPECT_EQ(world.childEvent(a, Subspace::LIST_SYSTEMS, 5), 0);
    EXPECT_EQ(world.childEvent(a, 9, PHYSICS_EVENT_REMOVED), 0);
    EXPECT_EQ(world.getSystemCount(), 2);
    delete b;
    delete a;
    EXPECT_EQ(world.getSystemCount(), 0);

    // A world destroyed first leaves its members without links to it.
    Subspace* gone = phNew<Subspace>(MEMCLASS_WORLD, nullptr);
    RecordingSystem* survivor = phNew<RecordingSystem>(MEMCLASS_BODY, &log);
    gone->addSystem(survivor, false);
    delete gone;
    // A link left behind would point to a freed world when the survivor is deleted.
    EXPECT_EQ(survivor->getOwnerLinkCount(), 0);
    delete survivor;
}

TEST_F(SubspaceTest, ResolutionStrategyByOption) {
    // Declared before the world, so it is still counting when the world frees its last resolver.
    CountingMemory memory;
    Subspace world(nullptr);
    struct Case {
        int option;
        bool replaces;
    };
    // The cases run in order on one world. Options 0 to 3 each install a new resolver, even where
    // the type may stay the same; 7 and -1 leave the current one in place.
    const Case cases[] = {{0, true}, {7, false}, {1, true}, {-1, false}, {2, true}, {3, true}};
    for (const Case& c : cases) {
        ContactResolver* before = world.getResolver();
        size_t freesBefore = memory.frees.size();
        world.setResolutionStrategy(c.option);
        // Comparing addresses relies on the new resolver being allocated before the old one is
        // freed. In the other order the heap could hand out the same address, and a replacement
        // would look like none.
        EXPECT_EQ(world.getResolver() != before, c.replaces) << c.option;
        // A replacement frees one block, the old resolver; an ignored option frees nothing.
        EXPECT_EQ(memory.frees.size() - freesBefore, c.replaces ? 1u : 0u) << c.option;
    }
    EXPECT_NE(dynamic_cast<DefaultResolver*>(world.getResolver()), nullptr);
    world.setResolutionStrategy(Subspace::RESOLVE_REFLECTING);
    EXPECT_NE(dynamic_cast<ReflectingResolver*>(world.getResolver()), nullptr);
    world.setResolutionStrategy(Subspace::RESOLVE_CACHED_RESTITUTION);
    EXPECT_NE(dynamic_cast<CachedRestitutionResolver*>(world.getResolver()), nullptr);
    // A null argument must not leave the world without a resolver.
    world.setResolver(nullptr);
    EXPECT_NE(world.getResolver(), nullptr);
    EXPECT_EQ(memory.mismatchedFrees, 0);
}

TEST_F(SubspaceTest, DetectorHolderGivesTheToleranceAndRunsEvents) {
    StepLog log;
    PhysicsEnvironment* environment = phNew<PhysicsEnvironment>(MEMCLASS_WORLD, PhysicsEnvironment::LIBRARY_BUILD);
    Subspace* world = phNew<Subspace>(MEMCLASS_WORLD, environment);
    environment->addSubspace(world);
    CollisionDetectorHolder* holder = phNew<CollisionDetectorHolder>(MEMCLASS_COLLISION, 0.1f);
    world->setDetectorHolder(holder);
    world->setPhantomEventListener(world->getCollisionEventDispatcher());
    EXPECT_FLOAT_EQ(world->getCollisionTolerance(), 0.1f);
    // The world passes the value on to the detector inside the holder.
    world->setWorkingTolerance(0.05f);
    EXPECT_FLOAT_EQ(holder->getDetector()->getWorkingTolerance(), 0.05f);
    EXPECT_FALSE(world->detect(false));

    // Two substeps of 0.02 s each. The monitor counts below scale with this 2: two Events entries
    // per substep make 4, one phantom entry per substep makes 2.
    environment->step(at(0, 0.04f), 2);
    EXPECT_NEAR(world->getCurrentTime().fraction, 0.04f, 1e-6f);
    MonitorStack* stack = MonitorStack::getInstance();
    // Per substep: the events scope before resolution, then after the substep
    // the phantom events.
    EXPECT_EQ(stack->getMonitor("/Timer/Physics/Events", nullptr, MONITOR_LABEL)->getCount(), 4);
    EXPECT_EQ(stack->getMonitor("/Timer/Physics/Events/Fire Phantom Events", nullptr, MONITOR_LABEL)->getCount(), 2);
    // The world holds no systems here, so there are no collisions to report.
    EXPECT_EQ(stack->getMonitor("/Timer/Physics/Events/Fire Collision Events", nullptr, MONITOR_LABEL)->getCount(), 0);
    // Holder, world, environment: the reverse of the order in the memory test at the end.
    delete holder;
    delete world;
    delete environment;
}

// The world says it integrates while its systems integrate, and at no other
// time of the step (their actions, say).
TEST_F(SubspaceTest, TheWorldIntegratesOnlyWhileItsSystemsDo) {
    // Notes the world's flag from inside each callback, in call order. getSubspace() is not null
    // there because the watcher is stepped only as a member of a world.
    class Watcher : public PhysicsSystem {
    public:
        Watcher() : PhysicsSystem(TYPE_SIMULATION) {}
        void integrate(SplitReal) override { seen.push_back(getSubspace()->isIntegrating()); }
        void applyActions(SplitReal) override { seen.push_back(getSubspace()->isIntegrating()); }
        std::vector<bool> seen;
    };
    Subspace world(nullptr);
    Watcher* watcher = phNew<Watcher>(MEMCLASS_BODY);
    world.addSystem(watcher, false);
    world.step(at(0, 0.02f), 1);
    // One substep gives two entries: integrate() saw true, applyActions() then saw false.
    EXPECT_EQ(watcher->seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(world.isIntegrating());
    delete watcher;
}

TEST_F(SubspaceTest, DeactivationTestsRunOnlyWhenAPeriodHasPassed) {
    struct Case {
        // Runs per second; the action keeps their reciprocals as periods, so 5 becomes 0.2 s and
        // 0.1 becomes 10 s.
        f32 firstRate, secondRate;
        SplitReal time;
        bool shortRuns, longRuns;
    };
    const Case cases[] = {
        {5.0f, 0.1f, at(0, 0.2f), false, false},   // exactly one period later: not yet
        {5.0f, 0.1f, at(0, 0.21f), true, false},
        {5.0f, 0.1f, at(10, 0.0f), true, false},   // 10 s is not more than the long period
        {5.0f, 0.1f, at(10, 0.001f), true, true},  // both due in one step
        {0.0f, 0.0f, at(1000, 0.0f), false, false},  // a rate of 0 never comes due
    };
    for (const Case& c : cases) {
        // A new world and action for each case, so that no last-run time carries over.
        Subspace world(nullptr);
        DeactivationAction action(c.firstRate, c.secondRate);
        action.applyStep(&world, c.time);
        // A check that ran stores the step's time as its last time, so equality means it ran. Keep
        // time 0 out of the cases: an action that never ran could match it.
        EXPECT_EQ(action.getLastShort().whole == c.time.whole && action.getLastShort().fraction == c.time.fraction,
                  c.shortRuns)
            << c.time.whole << "+" << c.time.fraction;
        EXPECT_EQ(action.getLastLong().whole == c.time.whole && action.getLastLong().fraction == c.time.fraction,
                  c.longRuns)
            << c.time.whole << "+" << c.time.fraction;
    }
    // The reciprocal of 0 is infinity, which no elapsed time exceeds; a rate of 2 gives 0.5 s.
    DeactivationAction never(0.0f, 2.0f);
    EXPECT_TRUE(std::isinf(never.getShortPeriod()));
    EXPECT_EQ(never.getLongPeriod(), 0.5f);
}

TEST(WorldMemory, EveryObjectIsFreedWithItsSizeAndClass) {
    // Set up before the library starts and read after it quits, so that the library's own
    // allocations are counted too.
    CountingMemory memory;
    StepLog log;
    StartLibraryQuietly();
    {
        PhysicsEnvironment* environment = phNew<PhysicsEnvironment>(MEMCLASS_WORLD, PhysicsEnvironment::LIBRARY_BUILD);
        Subspace* world = phNew<Subspace>(MEMCLASS_WORLD, environment);
        environment->addSubspace(world);
        // Replaces the resolver the world was built with, which is why the table below expects a
        // free of both resolver types.
        world->setResolutionStrategy(Subspace::RESOLVE_CACHED_RESTITUTION);
        CollisionDetectorHolder* holder = phNew<CollisionDetectorHolder>(MEMCLASS_COLLISION, 0.1f);
        world->setDetectorHolder(holder);
        RecordingSystem* system = phNew<RecordingSystem>(MEMCLASS_BODY, &log);
        world->addSystem(system, false);
        environment->step(at(0, 0.02f), 1);
        // The environment goes first, while the world is still registered with it, and the world
        // goes before its system and holder.
        delete environment;
        delete world;
        delete system;
        delete holder;
    }
    // Must come before the checks: singletons such as the MonitorStack are still live until the
    // library quits.
    BaseSystem::quit();

    struct Expected {
        size_t size;
        MemoryClass memoryClass;
    };
    // Includes objects this test never creates by name: the world brings its dispatcher and
    // deactivation action, the holder its detector.
    const Expected objects[] = {
        {sizeof(PhysicsEnvironment), MEMCLASS_WORLD},
        {sizeof(Subspace), MEMCLASS_WORLD},
        {sizeof(DefaultResolver), MEMCLASS_WORLD},
        {sizeof(CachedRestitutionResolver), MEMCLASS_WORLD},
        {sizeof(CollisionEventDispatcher), MEMCLASS_EVENT},
        {sizeof(DeactivationAction), MEMCLASS_ACTION},
        {sizeof(CollisionDetectorHolder), MEMCLASS_COLLISION},
        {sizeof(CollisionDetector), MEMCLASS_COLLISION},
        {sizeof(RecordingSystem), MEMCLASS_BODY},
        {sizeof(MonitorStack), MEMCLASS_SINGLETON},
    };
    // At least one, not exactly one, since other objects may share a size and class. The totals
    // below catch leaks that this lookup cannot.
    for (const Expected& e : objects)
        EXPECT_GE(memory.countFrees(e.size, e.memoryClass), 1) << e.size << " class " << e.memoryClass;
    EXPECT_TRUE(memory.live.empty());
    EXPECT_EQ(memory.mismatchedFrees, 0);
    EXPECT_EQ(memory.allocations.size(), memory.frees.size());
}

}  // namespace
