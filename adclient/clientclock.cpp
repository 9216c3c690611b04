/*
 * Measures seconds since the last Adc_ClockStart with the performance counter; the first reading
 * starts the clock if nothing has, and starting it again returns the time to zero.
 */
#include "adclient/clientclock.h"

#include "os/win32/timer.h"

namespace {

bool started = false;
LONGLONG base = 0;
f64 secondsPerCount = 0;

}  // namespace

void Adc_ClockStart() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    secondsPerCount = 1.0 / static_cast<f64>(frequency.QuadPart);
    base = now.QuadPart;
    started = true;
}

f64 Adc_ClockSeconds() {
    if (!started) Adc_ClockStart();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<f64>(now.QuadPart - base) * secondsPerCount;
}
