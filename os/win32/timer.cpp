/*
 * Derives tick counts, the performance counter and sleeping from one nanosecond clock, so their
 * readings agree. Sleep reports the requested time to that clock before it waits.
 */
#include "os/win32/timer.h"

#include <sched.h>

#include <chrono>
#include <thread>

#include "os/win32/clock.h"

namespace {
constexpr u64 kNanosecondsPerSecond = 1000000000ull;
// One hook per thread, so setting it leaves the sleeps of other threads alone.
thread_local OsSleepHook t_sleepHook = nullptr;
}  // namespace

// The cast keeps the low 32 bits: after 4,294,967,295 the count returns to 0, and unsigned
// subtraction still gives the right interval.
DWORD timeGetTime() { return static_cast<DWORD>(Os_ClockNanoseconds() / 1000000ull); }

DWORD GetTickCount() { return timeGetTime(); }

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size) {
    if (!caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) { return period >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO; }
MMRESULT timeEndPeriod(UINT period) { return period >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO; }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart = static_cast<LONGLONG>(Os_ClockNanoseconds());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = static_cast<LONGLONG>(kNanosecondsPerSecond);
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    // Widened before multiplying, since 5000 ms is already 5,000,000,000 ns, more than 32 bits
    // hold.
    const u64 nanoseconds = static_cast<u64>(milliseconds) * 1000000ull;
    Os_ClockAdvanceSleep(nanoseconds);
    if (t_sleepHook) {
        t_sleepHook(nanoseconds);
        return;
    }
    if (milliseconds == 0)
        sched_yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Os_SetSleepHook(OsSleepHook hook) { t_sleepHook = hook; }
