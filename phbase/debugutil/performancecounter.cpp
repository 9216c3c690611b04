/*
 * Reads the steady clock as a count of nanoseconds, hence the fixed frequency of one billion per
 * second.
 */
#include "phbase/debugutil/performancecounter.h"

#include <chrono>

namespace PerformanceCounter {

u64 query() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<u64>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

u64 frequency() { return 1000000000ull; }

}  // namespace PerformanceCounter
