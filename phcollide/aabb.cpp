/*
 * Moves a box through a transform by boxing its eight moved corners, collected apart because min
 * and max are still being read.
 */
#include "phcollide/aabb.h"

void Aabb::transform(const Transform& t) {
    Aabb result;
    for (int i = 0; i < 8; ++i) {
        Vector4 corner((i & 1) ? min.x : max.x, (i & 2) ? min.y : max.y, (i & 4) ? min.z : max.z);
        t.transformPointInPlace(corner);
        result.include(corner);
    }
    min.set(result.min.x, result.min.y, result.min.z);
    max.set(result.max.x, result.max.y, result.max.z);
}
