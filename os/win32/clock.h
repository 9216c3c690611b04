#pragma once
// The one clock behind every time call of the platform layer (timeGetTime,
// GetTickCount, the performance counter, Sleep). It runs in real time, or,
// with the environment variable ORX_FIXED_DT=S (seconds, > 0), as a virtual
// clock that starts at 0 and advances exactly S per presented frame and by
// the time asked of Sleep, so that a run does not depend on the machine.
#include "base/types.h"

// Nanoseconds since the clock started.
u64 Os_ClockNanoseconds();

// One frame was presented: the virtual clock advances by its step.
void Os_ClockAdvanceFrame();

// Sleep's share: the virtual clock advances by this time.
void Os_ClockAdvanceSleep(u64 nanoseconds);

// Whether the clock is virtual.
bool Os_ClockIsVirtual();

// Restarts the clock from the environment (ORX_FIXED_DT) as at start-up.
void Os_ClockReadEnvironment();

// Restarts the clock: virtual from 0 with a step of seconds per frame when
// seconds > 0, real time otherwise. For tests.
void Os_ClockSetFixedStep(f64 seconds);
