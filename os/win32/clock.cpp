/*
 * Answers time from one static clock, built and started on first use. A nonzero step selects
 * virtual time, which between resets moves only when a frame or a sleep is reported; otherwise the
 * monotonic system clock is read relative to the last reset.
 */
#include "os/win32/clock.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

u64 RealNanoseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<u64>(ts.tv_sec) * 1000000000ull + static_cast<u64>(ts.tv_nsec);
}

struct Clock {
    std::atomic<u64> step{0};     // nanoseconds per frame; 0 for real time
    std::atomic<u64> virtualNs{0};
    std::atomic<u64> realStart{0};

    Clock() { Reset(StepFromEnvironment()); }

    static f64 StepFromEnvironment() {
        const char* text = std::getenv("ORX_FIXED_DT");
        if (!text) return 0;
        char* end;
        f64 seconds = std::strtod(text, &end);
        // Text that does not begin with a number leaves real time on; 0.02x reads as 0.02.
        return end != text && std::isfinite(seconds) ? seconds : 0;
    }

    void Reset(f64 seconds) {
        realStart = RealNanoseconds();
        virtualNs = 0;
        // 0.02 gives 20,000,000 ns; zero, negative values and a million seconds or more give real
        // time.
        step = seconds > 0 && seconds < 1e6 ? static_cast<u64>(std::llround(seconds * 1e9)) : 0;
    }
};

Clock& TheClock() {
    static Clock clock;
    return clock;
}

}  // namespace

u64 Os_ClockNanoseconds() {
    Clock& c = TheClock();
    if (c.step) return c.virtualNs;
    return RealNanoseconds() - c.realStart;
}

void Os_ClockAdvanceFrame() {
    Clock& c = TheClock();
    if (u64 step = c.step) c.virtualNs += step;
}

void Os_ClockAdvanceSleep(u64 nanoseconds) {
    Clock& c = TheClock();
    if (c.step) c.virtualNs += nanoseconds;
}

bool Os_ClockIsVirtual() { return TheClock().step != 0; }

void Os_ClockReadEnvironment() { TheClock().Reset(Clock::StepFromEnvironment()); }

void Os_ClockSetFixedStep(f64 seconds) { TheClock().Reset(seconds); }
