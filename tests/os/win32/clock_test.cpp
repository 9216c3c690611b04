/*
 * Checks the Windows time functions on a virtual clock that moves by a fixed step a frame, and on
 * the real one. Os_ClockSetFixedStep or ORX_FIXED_DT chooses between them; frames and Sleep move
 * the virtual clock, and a hook can watch the sleeps. The choice holds for the whole process, so
 * the fixture puts it back after each test.
 */
#include "os/win32/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "os/win32/timer.h"

#include <thread>
#include <vector>

namespace {

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("ORX_FIXED_DT");
        Os_ClockReadEnvironment();
    }
};

TEST_F(ClockTest, VirtualClockAdvancesExactlyPerFrame) {
    Os_ClockSetFixedStep(0.016);
    EXPECT_TRUE(Os_ClockIsVirtual());
    LARGE_INTEGER frequency, start, now;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_TRUE(QueryPerformanceCounter(&start));
    EXPECT_EQ(start.QuadPart, 0);
    EXPECT_EQ(timeGetTime(), 0u);
    for (int frame = 1; frame <= 100; ++frame) {
        Os_ClockAdvanceFrame();
        ASSERT_EQ(timeGetTime(), static_cast<DWORD>(16 * frame));
        ASSERT_EQ(GetTickCount(), static_cast<DWORD>(16 * frame));
        QueryPerformanceCounter(&now);
        // Checked on every frame, so a rounding error that builds up would show.
        ASSERT_EQ(now.QuadPart, frame * frequency.QuadPart * 16 / 1000);
    }
    // Time stands still between frames; Sleep moves it on by its time.
    EXPECT_EQ(timeGetTime(), 1600u);
    Sleep(5);
    EXPECT_EQ(timeGetTime(), 1605u);
}

TEST_F(ClockTest, StepComesFromTheEnvironment) {
    struct Case {
        const char* value;
        bool isVirtual;
        DWORD msAfterThreeFrames;
    } cases[] = {{"0.05", true, 150}, {"0.0166666667", true, 50}, {"0", false, 0}, {"-1", false, 0}, {"fast", false, 0}};
    for (const Case& c : cases) {
        setenv("ORX_FIXED_DT", c.value, 1);
        Os_ClockReadEnvironment();
        EXPECT_EQ(Os_ClockIsVirtual(), c.isVirtual) << c.value;
        // Real time cannot be foreseen, so the 0 in these cases is not compared.
        if (!c.isVirtual) continue;
        for (int i = 0; i < 3; ++i) Os_ClockAdvanceFrame();
        EXPECT_EQ(timeGetTime(), c.msAfterThreeFrames) << c.value;
    }
}

TEST_F(ClockTest, RealClockMovesWithTimeNotFrames) {
    Os_ClockSetFixedStep(0);
    EXPECT_FALSE(Os_ClockIsVirtual());
    DWORD start = timeGetTime();
    Os_ClockAdvanceFrame();
    Sleep(20);
    DWORD elapsed = timeGetTime() - start;
    EXPECT_GE(elapsed, 20u);
    EXPECT_LT(elapsed, 120000u);  // a busy machine may wake it late, never minutes late
}

TEST_F(ClockTest, DeviceCapsAndPeriods) {
    TIMECAPS caps;
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof(caps)), TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_GE(caps.wPeriodMax, caps.wPeriodMin);
    // A size of 1 is too small for TIMECAPS.
    EXPECT_EQ(timeGetDevCaps(&caps, 1), TIMERR_NOCANDO);
    EXPECT_EQ(timeBeginPeriod(caps.wPeriodMin), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOERROR);
}

std::vector<u64> g_hookWaits;
u64 g_clockInHook = 0;

// The hook is a plain function without a context, so it records into globals.
void RecordWait(u64 nanoseconds) {
    g_hookWaits.push_back(nanoseconds);
    g_clockInHook = Os_ClockNanoseconds();
}

TEST_F(ClockTest, ASleepHookTakesTheWaitOfItsOwnThreadOnly) {
    Os_ClockSetFixedStep(0.016);
    g_hookWaits.clear();
    Os_SetSleepHook(RecordWait);
    Sleep(100);
    // The clock has moved by the time the hook runs.
    EXPECT_EQ(g_clockInHook, 100000000u);
    // This sleep moves the shared clock by 5 ms but must not reach the hook, which was set on the
    // test's thread.
    std::thread other([] { Sleep(5); });
    other.join();
    Os_SetSleepHook(nullptr);
    Sleep(7);
    EXPECT_EQ(g_hookWaits, std::vector<u64>{100000000u});
    // All three sleeps count: 100 + 5 + 7 ms.
    EXPECT_EQ(timeGetTime(), 112u);
}

}  // namespace
