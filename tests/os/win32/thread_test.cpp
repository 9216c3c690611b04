/*
 * Checks thread creation, suspension, exit codes and handle lifetime, then critical sections and
 * interlocked counters under contention. The thread tests hold their worker at a gate, so that
 * "still running" is a certain state and not a matter of timing. Workers use objects on the test's
 * stack, so a test has to wait for them before it returns.
 */
#include "os/win32/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "os/win32/critical_section.h"
#include "os/win32/errors.h"
#include "os/win32/interlocked.h"
#include "os/win32/timer.h"

namespace {

// Shared by the test and its worker without a lock, hence the atomics. A threadId of 0 means that
// the worker has not begun.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<DWORD> threadId{0};
    std::atomic<bool> done{false};
};

DWORD WINAPI WaitForGate(LPVOID parameter) {
    Gate* gate = static_cast<Gate*>(parameter);
    gate->threadId = GetCurrentThreadId();
    while (!gate->open) Sleep(0);
    gate->done = true;  // the gate's last use
    return 42;
}

TEST(Thread, RunsWaitsAndGivesItsExitCode) {
    Gate gate;
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, WaitForGate, &gate, 0, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    // Certain, because the gate is still closed and the worker cannot return.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(t, 10), WAIT_TIMEOUT);
    gate.open = true;
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);  // stays signalled
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(gate.threadId.load(), id);
    EXPECT_TRUE(CloseHandle(t));
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Thread, SuspendedUntilResumed) {
    Gate gate;
    // Opened in advance, so that suspension alone can hold the thread back and the timeout below
    // proves something.
    gate.open = true;
    HANDLE t = CreateThread(nullptr, 0, WaitForGate, &gate, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);
    EXPECT_EQ(gate.threadId.load(), 0u);
    // The result is the suspend count before the call: 1 here, and 0 below once the thread has
    // finished.
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ResumeThread(t), 0u);
    CloseHandle(t);

    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Thread, ClosedHandleLeavesTheThreadRunning) {
    Gate gate;
    HANDLE t = CreateThread(nullptr, 0, WaitForGate, &gate, 0, nullptr);
    ASSERT_NE(t, nullptr);
    // Closed while the gate still holds the thread, so it is surely unfinished. Without a handle
    // to wait on, the test has to poll done.
    EXPECT_TRUE(CloseHandle(t));
    gate.open = true;
    // Two minutes: a busy machine may start the thread late, never that late.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!gate.done && std::chrono::steady_clock::now() < end) Sleep(1);
    EXPECT_TRUE(gate.done);
}

struct Shared {
    // Must be initialised before the first worker starts and deleted only after the last has
    // ended.
    CRITICAL_SECTION section;
    long plain = 0;          // guarded by section
    LONG volatile counted = 0;
};

DWORD WINAPI AddMany(LPVOID parameter) {
    Shared* s = static_cast<Shared*>(parameter);
    for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(&s->section);
        // A lock that is not recursive would block its own thread here. The section becomes free
        // only at the second leave.
        EnterCriticalSection(&s->section);  // recursive, as on Windows
        ++s->plain;
        LeaveCriticalSection(&s->section);
        LeaveCriticalSection(&s->section);
        InterlockedIncrement(&s->counted);
        InterlockedIncrement(&s->counted);
        // Two steps up and one down add 1 a round, so four threads of 10000 rounds bring both
        // counters to 40000.
        InterlockedDecrement(&s->counted);
    }
    return 0;
}

TEST(CriticalSection, GuardsAcrossThreads) {
    Shared s;
    InitializeCriticalSection(&s.section);
    HANDLE threads[4];
    // All four are started before the first wait; waiting inside this loop would run them one
    // after another, without contention.
    for (HANDLE& t : threads) t = CreateThread(nullptr, 0, AddMany, &s, 0, nullptr);
    for (HANDLE t : threads) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
        CloseHandle(t);
    }
    EXPECT_EQ(s.plain, 40000);
    EXPECT_EQ(s.counted, 40000);
    LONG v = 0;
    // The interlocked calls return the new value, not the old one.
    EXPECT_EQ(InterlockedIncrement(&v), 1);
    EXPECT_EQ(InterlockedDecrement(&v), 0);
    EXPECT_EQ(InterlockedDecrement(&v), -1);
    DeleteCriticalSection(&s.section);
}

}  // namespace
