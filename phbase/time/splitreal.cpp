#include "phbase/time/splitreal.h"

#include <cmath>

namespace {

// Values that fit a 32-bit whole part; anything else (huge or not a number)
// is left in the fraction rather than converted.
bool fitsWhole(f32 v) { return std::fabs(v) < 2147483520.0f; }

}  // namespace

void SplitReal::set(f32 t) {
    f32 w = std::trunc(t);
    if (!fitsWhole(w)) {
        whole = 0;
        fraction = t;
        return;
    }
    whole = static_cast<i32>(w);
    fraction = t - w;
}

SplitReal& SplitReal::operator+=(f32 dt) {
    fraction += dt;
    if (std::fabs(fraction) >= 1.0f) {
        f32 k = std::trunc(fraction);
        if (fitsWhole(k)) {
            i64 w = static_cast<i64>(whole) + static_cast<i64>(k);
            if (w >= INT32_MIN && w <= INT32_MAX) {
                fraction -= k;
                whole = static_cast<i32>(w);
            }
        }
    }
    return *this;
}

SplitReal SplitReal::plus(f32 dt) const {
    SplitReal r = *this;
    r += dt;
    return r;
}

f32 SplitReal::minus(SplitReal other) const {
    i64 wholeDelta = static_cast<i64>(whole) - static_cast<i64>(other.whole);
    return (fraction - other.fraction) + static_cast<f32>(wholeDelta);
}

// Compared through the difference, which orders values correctly even when
// their fractions have different signs ({3, -0.2} is below {2, 0.9}).
bool SplitReal::greaterOrEqual(SplitReal other) const { return minus(other) >= 0.0f; }

bool SplitReal::less(SplitReal other) const { return minus(other) < 0.0f; }
