#include "phcollide/obboverlap.h"

#include "phbase/math/lanes.h"

namespace {

// The last lane of every vector below is not used.
Lanes threeLanes(f32 x, f32 y, f32 z) { return Lanes{x, y, z, 0.0f}; }

// v with its first three lanes turned by one or two: lane j takes lane
// (j + 1) % 3 or (j + 2) % 3.
Lanes turnedOnce(Lanes v) { return __builtin_shufflevector(v, v, 1, 2, 0, 3); }
Lanes turnedTwice(Lanes v) { return __builtin_shufflevector(v, v, 2, 0, 1, 3); }

// Whether the projection lies beyond the radius on any of the three axes.
bool beyond(Lanes projection, Lanes radius) { return (laneBits(absolute(projection) > radius) & 7u) != 0; }

}  // namespace

// The fifteen axes three at a time: lane k of each vector holds the terms of
// the scalar test of axis k, added in the same order. The slack keeps
// near-parallel edges from showing a false separating cross-product axis.
bool ObbOverlap::disjointRelative(const Transform& relative, const Vector4& halfA, const Vector4& halfB,
                                  f32 tolerance) {
    const Lanes a = threeLanes(halfA.x + tolerance, halfA.y + tolerance, halfA.z + tolerance);
    const Lanes b = threeLanes(halfB.x + tolerance, halfB.y + tolerance, halfB.z + tolerance);
    const f32* t = relative.translation;
    const Lanes slack = splat(1e-6f);
    auto row = [&relative](int i) {
        return threeLanes(relative.rotationAt(i, 0), relative.rotationAt(i, 1), relative.rotationAt(i, 2));
    };
    auto column = [&relative](int j) {
        return threeLanes(relative.rotationAt(0, j), relative.rotationAt(1, j), relative.rotationAt(2, j));
    };
    const Lanes r[3] = {row(0), row(1), row(2)};
    const Lanes absR[3] = {absolute(r[0]) + slack, absolute(r[1]) + slack, absolute(r[2]) + slack};
    const Lanes absColumn[3] = {absolute(column(0)) + slack, absolute(column(1)) + slack,
                                absolute(column(2)) + slack};
    // A's face normals, then B's.
    if (beyond(threeLanes(t[0], t[1], t[2]),
               a + splat(b[0]) * absColumn[0] + splat(b[1]) * absColumn[1] + splat(b[2]) * absColumn[2]))
        return true;
    if (beyond(splat(t[0]) * r[0] + splat(t[1]) * r[1] + splat(t[2]) * r[2],
               b + splat(a[0]) * absR[0] + splat(a[1]) * absR[1] + splat(a[2]) * absR[2]))
        return true;
    // The cross products of A's axis i with each of B's.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        const Lanes projection = splat(t[i2]) * r[i1] - splat(t[i1]) * r[i2];
        const Lanes radius = splat(a[i1]) * absR[i2] + splat(a[i2]) * absR[i1] + turnedOnce(b) * turnedTwice(absR[i]) +
                             turnedTwice(b) * turnedOnce(absR[i]);
        if (beyond(projection, radius)) return true;
    }
    return false;
}

bool ObbOverlap::disjoint(const Transform& a, const Transform& b, Transform& relativeOut, const Vector4& halfA,
                          const Vector4& halfB, f32 tolerance) {
    Transform inverseA;
    a.getInverse(inverseA);
    inverseA.mul(relativeOut, b);
    return disjointRelative(relativeOut, halfA, halfB, tolerance);
}
