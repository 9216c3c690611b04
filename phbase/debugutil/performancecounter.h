#pragma once
// The operating system's performance counter: a monotonic count and its
// constant frequency (nanoseconds here).
#include "base/types.h"

namespace PerformanceCounter {

u64 query();
u64 frequency();

}  // namespace PerformanceCounter
