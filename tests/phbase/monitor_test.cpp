/*
 * Checks the named monitors that MonitorStack keeps in a tree of path nodes: lookup by path,
 * timing scopes, printed text and the figures kept for a frame. The fixture fetches the stack, a
 * test makes or finds a monitor by path, feeds it with add() and endFrame(), and then reads
 * getters or the text print() sends to a memory device. The tree and its current node are shared
 * state, so enterPath() is paired with leavePath(). BaseSystem::quit() ends the monitors, after
 * which the library has to be started again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "phbase/debugutil/clock.h"
#include "phbase/debugutil/monitorstack.h"
#include "phbase/debugutil/timerscope.h"
#include "phbase/librarytest.h"
#include "phbase/stream/outputstream.h"
#include "phbase/streamfixtures.h"
#include "phbase/system/basesystem.h"

namespace {

class MonitorTest : public LibraryTest {
protected:
    // The base SetUp() comes first, since the stack is fetched from the library it prepares. The
    // pointer is taken anew for each test because a quit between tests ends the earlier instance.
    void SetUp() override {
        LibraryTest::SetUp();
        stack = MonitorStack::getInstance();
    }

    // Both buffer sizes are 0, so text reaches device.output without a flush. The false leaves
    // ownership with this function, as the device lives on its stack.
    std::string printed(const Monitor* m) {
        MemoryDevice device(0, 0);
        OutputStream out(&device, false);
        m->print(out);
        return device.output;
    }
    // The type matters when the path is new; an existing monitor comes back with the type it
    // already has. The nullptr means no caller pointer is registered to be cleared at quit.
    Monitor* make(const char* path, int type) { return stack->getMonitor(path, nullptr, type); }

    MonitorStack* stack = nullptr;
};

TEST_F(MonitorTest, PathsBuildATreeOfNamedNodes) {
    Monitor* a = nullptr;
    Monitor* b = nullptr;
    // The address of the caller's pointer is registered along with the lookup, which is how quit
    // can reset a and b further down.
    a = stack->getMonitor("/Stats/Simulation/Delta_T", &a, MONITOR_HISTORY);
    b = stack->getMonitor("/Stats/Simulation/Delta_T", &b, MONITOR_HISTORY);
    EXPECT_EQ(a, b);
    // A relative path starts at the current node; "." is skipped, ".." goes up,
    // and ".." at the root stays there.
    stack->enterPath("/Stats/./Other/..//Simulation");
    // Found although a was made as MONITOR_HISTORY: the type is not part of the lookup.
    EXPECT_EQ(make("Delta_T", MONITOR_LABEL), a);
    stack->leavePath();
    stack->enterPath("/../..");
    EXPECT_EQ(stack->getCurrentNode(), stack->getRoot());
    stack->leavePath();
    // A name without '/' is looked up among the current node's children only.
    Monitor* top = make("Delta_T", MONITOR_INTEGER);
    EXPECT_NE(top, a);
    EXPECT_EQ(make("/Delta_T", MONITOR_LABEL), top);
    // Leaving more than was entered keeps the root.
    stack->leavePath();
    stack->leavePath();
    EXPECT_EQ(stack->getCurrentNode(), stack->getRoot());
    // The tree: root -> Stats -> {Simulation -> Delta_T, Other}, root -> Delta_T.
    MonitorNode* stats = stack->getRoot()->getFirstChild();
    ASSERT_NE(stats, nullptr);
    EXPECT_STREQ(stats->getMonitor()->getName(), "Stats");
    // Nodes created on the way to a longer path become labels.
    EXPECT_EQ(stats->getType(), MONITOR_LABEL);
    EXPECT_STREQ(stats->getFirstChild()->getMonitor()->getName(), "Simulation");
    // Siblings stand in order of creation: Simulation came with the first lookup, Other with the
    // later enterPath().
    EXPECT_STREQ(stats->getFirstChild()->getNextSibling()->getMonitor()->getName(), "Other");
    EXPECT_EQ(stats->getNextSibling()->getMonitor(), top);

    // Quit writes null through both registered addresses, so they must still be valid here. The
    // fixture's stack pointer is not refreshed and must not be used after this.
    BaseSystem::quit();
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    StartLibraryQuietly();
}

TEST_F(MonitorTest, TimerScopesNestUnderTheCurrentPath) {
    stack->enterPath("/Timer/Physics");
    {
        // Static, so the address given to the scope outlives the block and repeated passes share
        // one pointer.
        static Monitor* outer = nullptr;
        TimerScope physics("Dynamics", &outer);
        for (int i = 0; i < 3; ++i) {
            static Monitor* inner = nullptr;
            // An open timer does not extend the path: this one lands beside Dynamics in
            // /Timer/Physics, not below it. Three passes reuse one monitor, hence the count of 3.
            TimerScope integration("Integration", &inner);
            EXPECT_EQ(stack->getOpenTimerCount(), 2);
        }
        static Monitor* grouped = nullptr;
        // The slash adds an Events node between the path and the timer, while spaces belong to the
        // name.
        TimerScope events("Events/Fire Collision Events", &grouped);
    }
    stack->leavePath();
    EXPECT_EQ(stack->getOpenTimerCount(), 0);
    stack->stopTimer();  // nothing runs: no effect
    Monitor* dynamics = make("/Timer/Physics/Dynamics", MONITOR_TIMER);
    Monitor* integration = make("/Timer/Physics/Integration", MONITOR_TIMER);
    Monitor* fire = make("/Timer/Physics/Events/Fire Collision Events", MONITOR_TIMER);
    EXPECT_EQ(dynamics->getCount(), 1);
    EXPECT_EQ(integration->getCount(), 3);
    EXPECT_EQ(fire->getCount(), 1);
    // Dynamics was open around all three Integration runs, so its total cannot be smaller than
    // theirs.
    EXPECT_GE(dynamics->getValue(), integration->getValue());
    EXPECT_GE(integration->getValue(), 0.0f);
    EXPECT_GE(MonitorStack::counters.b, 5u);
}

TEST_F(MonitorTest, PrintFormats) {
    struct Case {
        int type;
        std::vector<f32> values;
        const char* expected;
    };
    // The average shows its count from two values on: (1 + 2) / 2 gives 1.5000(2). The integer
    // drops the fraction: 3 and 4.75 print 7, not 8. Unfed extremes show their start values, 1e17
    // and -1e17 as floats, which the first real value replaces. A history without an ended frame
    // likewise shows its start minimum and a zero average.
    const Case cases[] = {
        {MONITOR_LABEL, {1.0f}, "Label"},
        {MONITOR_AVERAGE, {}, "Label       : ---"},
        {MONITOR_AVERAGE, {2.5f}, "Label       : 2.5000"},
        {MONITOR_AVERAGE, {1.0f, 2.0f}, "Label       : 1.5000(2)"},
        {MONITOR_INTEGER, {3.0f, 4.75f}, "Label       :      7"},
        {MONITOR_EXTREMES, {2.0f, -1.0f, 5.0f}, "Label       :     5.000 avg:     2.000  [   -1.00 ..     5.00]"},
        {MONITOR_EXTREMES_KEPT, {}, "Label       :     0.000 avg:     0.000  [99999998430674944.00 .. "
                                    "-99999998430674944.00]"},
        {MONITOR_HISTORY, {0.25f}, "Label       : 000.25000 avg: 000.00000 (10000000272564224.00000 ... 000.00000)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The running number gives every case its own node; on a shared path the second case would
        // get the first one's monitor and type.
        std::string path = "/Print/" + std::to_string(n++) + "/Label";
        Monitor* m = make(path.c_str(), c.type);
        for (f32 v : c.values) m->add(v, 0);
        EXPECT_EQ(printed(m), c.expected) << "type " << c.type;
    }
}

TEST_F(MonitorTest, HistoryKeepsFiftyNineFrames) {
    HistoryMonitor* h = static_cast<HistoryMonitor*>(make("/History", MONITOR_HISTORY));
    for (int frame = 1; frame <= 3; ++frame) {
        h->add(static_cast<f32>(frame), 0);
        h->endFrame();
    }
    h->add(0.5f, 0);
    // The unfinished frame's 0.5 is shown as the current value but stays out of the statistics: (1
    // + 2 + 3) / 3 = 2, from 1 to 3.
    EXPECT_EQ(printed(h), "History     : 000.50000 avg: 002.00000 (001.00000 ... 003.00000)");
    for (int frame = 0; frame < 100; ++frame) {
        h->add(1.0f, 0);
        h->endFrame();
    }
    // 103 frames have ended by now, so the older ones were dropped.
    EXPECT_EQ(h->getSampleCount(), 59);
    h->clear();
    EXPECT_EQ(h->getSampleCount(), 0);
}

TEST_F(MonitorTest, TimerPrintsMillisecondsOfTheTickRate) {
    Monitor* t = make("/Timer/Print", MONITOR_TIMER);
    t->add(1000.0f, 0);
    t->endFrame();
    t->add(10.0f, 0);
    t->add(20.0f, 0);
    // Tick rates differ between machines: the layout is checked, and the
    // values in milliseconds against the rate.
    std::string text = printed(t);
    // Milliseconds per tick: at 1,000,000 ticks per second, 1000 ticks are 1 ms.
    const f32 ms = 1000.0f / static_cast<f32>(Clock::getTicksPerSecond());
    float percent, first, average, minimum, maximum;
    // rfind() with position 0 tests for a prefix. The 2 counts the adds of the running frame, 10
    // and 20.
    ASSERT_EQ(text.rfind("Print       ( 2): ", 0), 0u) << text;
    // An assertion rather than an expectation, since the five floats are uninitialised unless all
    // of them were converted.
    ASSERT_EQ(std::sscanf(text.c_str(), "Print       ( 2): %f%% =  %f   ms avg: %f (%f ... %f)", &percent, &first,
                          &average, &minimum, &maximum),
              5)
        << text;
    // The time shown is that of the ended frame, 1000 ticks, not the 30 gathered since.
    EXPECT_NEAR(first, 1000.0f * ms, 0.0001f);
    EXPECT_NEAR(maximum, 1000.0f * ms, 0.001f);
    t->endFrame();
    t->add(5.0f, 0);
    text = printed(t);
    // With a single add the count is replaced by four blanks, which keeps the colon in its column.
    EXPECT_EQ(text.rfind("Print           : ", 0), 0u) << text;
    EXPECT_NE(text.find("   ms avg: "), std::string::npos) << text;
}

TEST_F(MonitorTest, ExtremesKeepTheIdsOfEachExtreme) {
    ExtremesMonitor* frameOnly = static_cast<ExtremesMonitor*>(make("/E3", MONITOR_EXTREMES));
    ExtremesMonitor* kept = static_cast<ExtremesMonitor*>(make("/E4", MONITOR_EXTREMES_KEPT));
    for (ExtremesMonitor* m : {frameOnly, kept}) {
        m->add(3.0f, 7);
        m->add(-2.0f, 8);
        m->add(9.0f, 9);
        EXPECT_EQ(m->getMinimum(), -2.0f);
        EXPECT_EQ(m->getMaximum(), 9.0f);
        EXPECT_EQ(m->getMinimumIds()[0], 8u);
        EXPECT_EQ(m->getMaximumIds()[0], 9u);
        m->endFrame();
    }
    // endFrame() puts the per-frame monitor back to its start value, while the kept one holds its
    // extremes until clear().
    EXPECT_EQ(frameOnly->getMaximum(), -1e17f);
    EXPECT_EQ(kept->getMaximum(), 9.0f);
    kept->clear();
    EXPECT_EQ(kept->getMaximum(), -1e17f);
}

// Values added with ids pass the monitor's filter: a single id when it is 0
// or listed, a list when it is empty or any of its ids is listed; an integer
// counts as its float. The average is the sum over the count.
TEST_F(MonitorTest, IdListsAndIntegersPassTheFilterIntoTheAverage) {
    IdFilter filter;
    filter.add(4);
    // The monitor gets the filter's address, so the filter is declared first and outlives it.
    AverageMonitor m("Avg", 3, &filter);
    MonitorIdList none;
    MonitorIdList other;
    other.pushBack(5);
    MonitorIdList listed;
    listed.pushBack(5);
    listed.pushBack(4);
    struct Case {
        const char* what;
        std::function<void()> add;
        bool counted;
    } cases[] = {
        {"an empty list", [&] { m.addList(2.0f, none); }, true},
        {"a list of others", [&] { m.addList(100.0f, other); }, false},
        {"a list naming 4", [&] { m.addList(5.0f, listed); }, true},
        {"integer of id 4", [&] { m.addInt(7, 4); }, true},
        {"integer of id 0", [&] { m.addInt(1, 0); }, true},
        {"integer of id 6", [&] { m.addInt(100, 6); }, false},
    };
    i32 count = 0;
    // The cases share one monitor and run in order, so the expected count accumulates.
    for (const Case& c : cases) {
        c.add();
        count += c.counted ? 1 : 0;
        EXPECT_EQ(m.getCount(), count) << c.what;
    }
    // 2 + 5 + 7 + 1 from the four accepted adds; a rejected 100 slipping through would stand out.
    EXPECT_EQ(m.getValue(), 15.0f);
    EXPECT_EQ(m.getAverage(), 15.0f / 4.0f);
}

using MonitorDeathTest = MonitorTest;

// EXPECT_DEATH runs the call in a child process, so the tree of this process is left as it was.
TEST_F(MonitorDeathTest, UnknownTypeIsAnError) {
    EXPECT_DEATH(make("/Bad", 9), "monitor\\.cpp:[0-9]+: Error : 'createMonitor called with an unknown type'");
}

}  // namespace
