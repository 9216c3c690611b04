#pragma once
// Step times for tests: from seconds, or from whole and fractional parts.
#include "phbase/time/splitreal.h"

inline SplitReal at(f32 seconds) {
    SplitReal s;
    s.set(seconds);
    return s;
}

inline SplitReal at(i32 whole, f32 fraction) {
    SplitReal s;
    s.whole = whole;
    s.fraction = fraction;
    return s;
}
