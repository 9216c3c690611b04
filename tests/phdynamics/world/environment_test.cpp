/*
 * Checks how a PhysicsEnvironment advances its world to a new time and what it calls on the way. A
 * step calls the debug handler's frame, then integrates, updates bounds and runs actions in each
 * substep, and ends with the world actions. The recording system, action and handler all write to
 * one log, so the order across them can be compared. The last tests cover the build number warning
 * and the debug handler's flags.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "phbase/debugutil/monitorstack.h"
#include "phdynamics/world/deactivationaction.h"
#include "phdynamics/world/physicsenvironment.h"
#include "phdynamics/world/subspace.h"
#include "phdynamics/world/worldfakes.h"
#include "splittimes.h"

namespace {

// Joins the whole seconds and the fraction in one float, precise enough for the small times used
// here.
f32 seconds(SplitReal s) { return static_cast<f32>(s.whole) + s.fraction; }

class EnvironmentTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        environment = phNew<PhysicsEnvironment>(MEMCLASS_WORLD, PhysicsEnvironment::LIBRARY_BUILD);
        world = phNew<Subspace>(MEMCLASS_WORLD, environment);
        environment->addSubspace(world);
        system = phNew<RecordingSystem>(MEMCLASS_BODY, &log);
        world->addSystem(system, false);
        action = phNew<RecordingWorldAction>(MEMCLASS_ACTION, &log);
        world->addWorldAction(action);
        savedHandler = g_debugHandler;
        // The handler is a member of the fixture, so the global pointer must be put back in
        // TearDown; otherwise later tests would call a destroyed object.
        g_debugHandler = &handler;
    }
    void TearDown() override {
        g_debugHandler = savedHandler;
        delete action;
        delete system;
        delete world;
        delete environment;
        LibraryTest::TearDown();
    }

    // The kinds of the logged calls, in order, and then the log emptied.
    std::vector<std::string> takeKinds() {
        std::vector<std::string> kinds;
        for (const StepCall& c : log) kinds.push_back(c.what);
        log.clear();
        return kinds;
    }

    StepLog log;
    RecordingHandler handler{&log};
    NullHandler* savedHandler = nullptr;
    PhysicsEnvironment* environment = nullptr;
    Subspace* world = nullptr;
    RecordingSystem* system = nullptr;
    RecordingWorldAction* action = nullptr;
};

TEST_F(EnvironmentTest, AdvancesTheWorldToTheNewTimeInEqualSubsteps) {
    // Two substeps of 0.25 s give eight entries: the frame at 0, three for each substep from 1 and
    // 4, and the world action at 7.
    environment->step(at(0, 0.5f), 2);
    // Substeps end at 0.25 and 0.5; then the world actions see the time reached.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_NEAR(seconds(log[1].time), 0.25f, 1e-6f);
    EXPECT_NEAR(seconds(log[4].time), 0.5f, 1e-6f);
    EXPECT_NEAR(seconds(log[7].time), 0.5f, 1e-6f);
    EXPECT_EQ(takeKinds(), (std::vector<std::string>{"frame", "integrate", "bounds", "actions", "integrate", "bounds",
                                                     "actions", "world action"}));

    // The next frame starts where the world stood and carries into the next second.
    environment->step(at(1, 0.02f), 4);
    // From 0.5 to 1.02 is 0.52 s, so each of the four substeps takes 0.13 s.
    std::vector<f32> ends;
    for (const StepCall& c : log)
        if (c.what == "integrate") ends.push_back(seconds(c.time));
    ASSERT_EQ(ends.size(), 4u);
    const f32 expected[] = {0.63f, 0.76f, 0.89f, 1.02f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ends[static_cast<size_t>(i)], expected[i], 1e-5f) << i;
    // The fourth substep starts at index 1 + 3 x 3 = 10. Its time must be held as 1 and 0.02, with
    // the full second carried out of the fraction.
    EXPECT_EQ(log[10].time.whole, 1);
    EXPECT_NEAR(log[10].time.fraction, 0.02f, 1e-5f);
    EXPECT_EQ(log.back().what, "world action");
    EXPECT_EQ(world->getCurrentTime().whole, 1);
    EXPECT_NEAR(world->getCurrentTime().fraction, 0.02f, 1e-5f);
    EXPECT_EQ(environment->getCurrentTime().whole, 1);
    EXPECT_NEAR(world->getStepDelta(), 0.13f, 1e-6f);
}

TEST_F(EnvironmentTest, StepRecordsStatisticsAndNestsTimersUnderPhysics) {
    environment->step(at(0, 0.5f), 2);
    environment->step(at(1, 0.0f), 3);
    MonitorStack* stack = MonitorStack::getInstance();
    auto monitor = [&](const char* path) { return stack->getMonitor(path, nullptr, MONITOR_LABEL); };
    // The monitors add up over both frames: 2 + 3 substeps and 0.5 + 0.5 s. The physics timer and
    // the entity statistic are counted once per frame, so they stand at 2.
    EXPECT_EQ(monitor("/Stats/Simulation/Substeps")->getValue(), 5.0f);
    EXPECT_NEAR(monitor("/Stats/Simulation/Delta_T")->getValue(), 1.0f, 1e-6f);
    EXPECT_EQ(monitor("/Stats/Simulation/Subspace/Total_Entities")->getCount(), 2);
    EXPECT_EQ(monitor("/Timer/Physics")->getCount(), 2);
    struct Phase {
        const char* path;
        int count;
    };
    const Phase phases[] = {
        {"/Timer/Physics/Resolution", 5}, {"/Timer/Physics/Integration", 5}, {"/Timer/Physics/Zero Order", 5},
        {"/Timer/Physics/Bounding V", 5}, {"/Timer/Physics/Detection", 5},   {"/Timer/Physics/Actions", 5},
        {"/Timer/Physics/Dynamics", 10},  // two scopes of one name per substep
        {"/Timer/Physics/Events", 0},     // no detector holder: no events
    };
    for (const Phase& p : phases) {
        Monitor* m = monitor(p.path);
        EXPECT_EQ(m->getCount(), p.count) << p.path;
    }
    // Every timer opened was closed again, or the next frame would nest its timers under a
    // leftover one.
    EXPECT_EQ(stack->getOpenTimerCount(), 0);
    EXPECT_EQ(stack->getCurrentNode(), stack->getRoot());
}

TEST_F(EnvironmentTest, NoSubstepsStillRecordsAndRunsTheWorldActions) {
    environment->step(at(0, 0.1f), 0);
    EXPECT_EQ(takeKinds(), (std::vector<std::string>{"frame", "world action"}));
    // The world stays at 0 while the environment still takes over the target time. The step length
    // is 0.1 divided by 0 substeps, which is infinite in float arithmetic, so it must not be used
    // after such a frame.
    EXPECT_EQ(world->getCurrentTime().fraction, 0.0f);
    EXPECT_TRUE(std::isinf(world->getStepDelta()));
    EXPECT_EQ(environment->getCurrentTime().fraction, 0.1f);
}

TEST_F(EnvironmentTest, EarlierTargetChangesNothing) {
    environment->step(at(2, 0.0f), 1);
    log.clear();
    // Calls the world directly, because simulate returns the time reached: for an earlier target,
    // and for an equal one below, that is the time where it already stood.
    SplitReal reached = world->simulate(at(1, 0.5f));
    EXPECT_EQ(reached.whole, 2);
    EXPECT_EQ(reached.fraction, 0.0f);
    EXPECT_TRUE(log.empty());
    reached = world->simulate(at(2, 0.0f));
    EXPECT_EQ(reached.whole, 2);
    EXPECT_TRUE(log.empty());
}

TEST_F(EnvironmentTest, EmptyEnvironmentOnlyTimesCallsTheHandlerAndStoresTheTime) {
    // Has no subspace of its own. The frame entry still appears because the handler is global,
    // while the fixture's world belongs to another environment and stays at 0.
    PhysicsEnvironment* empty = phNew<PhysicsEnvironment>(MEMCLASS_WORLD, PhysicsEnvironment::LIBRARY_BUILD);
    empty->step(at(3, 0.25f), 2);
    EXPECT_EQ(takeKinds(), (std::vector<std::string>{"frame"}));
    EXPECT_EQ(empty->getCurrentTime().whole, 3);
    EXPECT_EQ(empty->getCurrentTime().fraction, 0.25f);
    EXPECT_EQ(world->getCurrentTime().whole, 0);
    delete empty;
}

TEST_F(LibraryTest, BuildNumberOtherThanTheLibrarysIsOneWarning) {
    struct Case {
        int build;
        const char* expected;
    };
    // The expected text contains the place of the warning in the source, so moving that statement
    // means changing this string too.
    const Case cases[] = {
        {4545, ""},
        {4544,
         "phdynamics/world/physicsenvironment.cpp:35: Warning : '** Physics libs built with version [4545], used with "
         "code built with [4544]. **\n'\n"},
    };
    for (const Case& c : cases) {
        // Capturing starts before the construction, since the constructor is what prints the
        // warning.
        testing::internal::CaptureStderr();
        PhysicsEnvironment* e = phNew<PhysicsEnvironment>(MEMCLASS_WORLD, c.build);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
        EXPECT_EQ(e->getSubspaceCount(), 0);
        delete e;
    }
}

TEST(NullHandler, StoresItsFlagsInItsOwnOrder) {
    NullHandler h;
    EXPECT_EQ(h.flags[0], 0);
    EXPECT_EQ(h.flags[2], 1);
    // The first two values are stored swapped: 1, 2, 3 ends up as 2, 1, 3.
    EXPECT_EQ(h.setFlags(1, 2, 3), 3);
    EXPECT_EQ(h.flags[0], 2);
    EXPECT_EQ(h.flags[1], 1);
    EXPECT_EQ(h.flags[2], 3);
    // Outside the fixture a usable default handler must be installed, so callers need no null
    // check.
    ASSERT_NE(g_debugHandler, nullptr);
    g_debugHandler->frame();
}

}  // namespace
