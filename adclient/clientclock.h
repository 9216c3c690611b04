#pragma once
// The client clock: seconds since it was started, from the performance
// counter. Job deadlines and connection idle deadlines run on it.
#include "base/types.h"

// Starts the clock at 0 (at initialisation).
void Adc_ClockStart();
// Seconds since the start (or since the first call when never started).
f64 Adc_ClockSeconds();
