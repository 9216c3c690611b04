#include "phcollide/rayquery.h"

#include <cmath>

// RayQuery has the compiler's copy, which keeps the two flag bytes. The
// documented copy clears them; here they stay because they are the settings
// of the cast the query belongs to (stop at the first hit, no more
// candidates wanted), and a copy that forgot them would cast on past the hit
// its original asked for.

void RaySegment::set(const f32 from[4], const f32 to[4]) {
    start = Vector4(from[0], from[1], from[2], from[3]);
    end = Vector4(to[0], to[1], to[2], to[3]);
    const Vector4 d = end - start;
    length = std::sqrt(dot(d, d));
    direction = length != 0.0f ? d * (1.0f / length) : d;
    for (int k = 0; k < 3; ++k) {
        boxMin[k] = std::fmin(start[k], end[k]);
        boxMax[k] = std::fmax(start[k], end[k]);
    }
}
