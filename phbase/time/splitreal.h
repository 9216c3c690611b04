#pragma once
// Absolute time as whole seconds plus a float fraction, so that a long run
// keeps full single-precision resolution within the current second. After
// normalisation the fraction's magnitude is below 1.0; it keeps the sign the
// truncation leaves and may be negative.
#include "base/types.h"

struct SplitReal {
    i32 whole = 0;
    f32 fraction = 0.0f;

    // whole = t truncated toward zero, fraction = the rest.
    void set(f32 t);
    // A copy with dt added to the fraction, normalised.
    SplitReal plus(f32 dt) const;
    SplitReal& operator+=(f32 dt);
    // this - other; the whole difference is formed first, so times hours
    // apart subtract without loss.
    f32 minus(SplitReal other) const;
    // Both false when either fraction is not a number.
    bool greaterOrEqual(SplitReal other) const;
    bool less(SplitReal other) const;
};
