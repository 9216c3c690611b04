#pragma once
// Separating-axis test of two oriented boxes.
#include "phbase/math/transform.h"
#include "phbase/math/vector4.h"

class ObbOverlap {
public:
    // True when box b, placed by t in a's frame, and box a are separated by
    // more than the tolerance.
    static bool disjointRelative(const Transform& t, const Vector4& halfA, const Vector4& halfB, f32 tolerance);
};
