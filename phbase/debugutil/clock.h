#pragma once
// Processor ticks for the physics timers.
#include "base/types.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace Clock {

// The processor's time-stamp counter (a monotonic nanosecond count on
// processors without one). Inline where the processor has one: every timer
// scope reads it twice.
#if defined(__x86_64__) || defined(__i386__)
inline u64 getTicks() { return __rdtsc(); }
#else
u64 getTicks();
#endif
// Ticks per second, calibrated once against the performance counter.
u64 getTicksPerSecond();

}  // namespace Clock
