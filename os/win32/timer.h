#pragma once
// Time calls, all read from the platform layer's clock (os/win32/clock.h).
#include "base/types.h"
#include "os/win32/windef.h"

#define TIMERR_NOERROR 0u
#define TIMERR_NOCANDO 97u
typedef UINT MMRESULT;

struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};
typedef TIMECAPS* LPTIMECAPS;

// Milliseconds since the clock started, wrapping at 2^32.
DWORD timeGetTime();
DWORD GetTickCount();
MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size);
// The host's timers are fine enough: periods are accepted and change nothing.
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
// Counts per second: 1,000,000,000.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Waits milliseconds (0 gives up the rest of the time slice); the virtual
// clock advances by the same time.
void Sleep(DWORD milliseconds);

// Platform-layer service: work that must run on a thread while it waits (a
// movie's frames are shown on the thread that owns the windows). While set,
// that thread's Sleep advances the clock and then hands the wait to the
// hook, which returns once the time has passed (at once on the virtual
// clock). Null removes it.
typedef void (*OsSleepHook)(u64 nanoseconds);
void Os_SetSleepHook(OsSleepHook hook);
