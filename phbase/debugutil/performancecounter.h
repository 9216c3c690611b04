#pragma once
// The real-time counter the timers calibrate against: a monotonic count and
// its constant frequency (nanoseconds). It is the host's clock rather than the
// platform layer's performance counter, which stands still between frames when
// the platform runs a fixed frame time.
#include "base/types.h"

namespace PerformanceCounter {

u64 query();
u64 frequency();

}  // namespace PerformanceCounter
