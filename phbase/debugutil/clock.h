#pragma once
// Processor ticks for the physics timers.
#include "base/types.h"

namespace Clock {

// The processor's time-stamp counter (a monotonic nanosecond count on
// processors without one).
u64 getTicks();
// Ticks per second, calibrated once against the performance counter.
u64 getTicksPerSecond();

}  // namespace Clock
