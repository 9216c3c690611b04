/*
 * Supplies the tick count where the processor has no time-stamp counter, and measures how many
 * ticks pass per second.
 */
#include "phbase/debugutil/clock.h"

#include "phbase/debugutil/performancecounter.h"

namespace Clock {

#if !defined(__x86_64__) && !defined(__i386__)
u64 getTicks() { return PerformanceCounter::query(); }
#endif

// Times the same short loop with both clocks and keeps the lowest ratio of ten passes. A ratio of
// 3 at a frequency of 1e9 gives 3e9 ticks per second.
u64 getTicksPerSecond() {
    static u64 s_ticksPerSecond = 0;
    if (s_ticksPerSecond) return s_ticksPerSecond;
    double best = 1e10;
    u64 frequency = PerformanceCounter::frequency();
    for (int pass = 0; pass < 10; ++pass) {
        u64 t0 = getTicks();
        u64 c0 = PerformanceCounter::query();
        // volatile keeps the compiler from removing the loop.
        volatile u32 product = 1;
        for (int i = 0; i < 1000; ++i) product = product * 3u;
        u64 t1 = getTicks();
        u64 c1 = PerformanceCounter::query();
        if (c1 == c0) continue;
        double ratio = static_cast<double>(t1 - t0) / static_cast<double>(c1 - c0);
        if (ratio < best) best = ratio;
    }
    s_ticksPerSecond = static_cast<u64>(static_cast<double>(frequency) * best);
    return s_ticksPerSecond;
}

}  // namespace Clock
