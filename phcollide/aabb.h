#pragma once
// Axis-aligned box: minimum and maximum corners.
#include <cfloat>

#include "phbase/math/transform.h"
#include "phbase/math/vector4.h"

struct Aabb {
    Vector4 min{FLT_MAX, FLT_MAX, FLT_MAX};
    Vector4 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};

    void setEmpty() {
        min.set(FLT_MAX, FLT_MAX, FLT_MAX);
        max.set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    }
    // Grows the box to hold the point.
    void include(const Vector4& point) {
        for (int k = 0; k < 3; ++k) {
            if (point[k] < min[k]) min[k] = point[k];
            if (point[k] > max[k]) max[k] = point[k];
        }
    }
    // Replaces the box by the box of its eight corners through t.
    void transform(const Transform& t);
};
