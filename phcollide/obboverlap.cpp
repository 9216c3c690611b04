#include "phcollide/obboverlap.h"

#include "phbase/math/transformlanes.h"

namespace {

// The last lane of every vector below is not used.

// v with its first three lanes turned by one or two: lane j takes lane
// (j + 1) % 3 or (j + 2) % 3.
Lanes turnedOnce(Lanes v) { return __builtin_shufflevector(v, v, 1, 2, 0, 3); }
Lanes turnedTwice(Lanes v) { return __builtin_shufflevector(v, v, 2, 0, 1, 3); }

// Whether the projection lies beyond the radius on any of the three axes.
bool beyond(Lanes projection, Lanes radius) { return (laneBits(absolute(projection) > radius) & 7u) != 0; }

// The fifteen axes three at a time: lane k of each vector holds the terms of
// the scalar test of axis k, added in the same order. The slack keeps
// near-parallel edges from showing a false separating cross-product axis.
bool disjointLanes(const TransformLanes& relative, const Vector4& halfA, const Vector4& halfB, f32 tolerance) {
    const Lanes a = lanesOf(halfA) + splat(tolerance);
    const Lanes b = lanesOf(halfB) + splat(tolerance);
    const Lanes t = relative.translation();
    const Lanes slack = splat(1e-6f);
    // A's face normals: the test that parts most boxes comes first, before
    // the rows are taken out.
    const Lanes absColumn[3] = {absolute(relative.rotationColumn<0>()) + slack,
                                absolute(relative.rotationColumn<1>()) + slack,
                                absolute(relative.rotationColumn<2>()) + slack};
    if (beyond(t, a + splatLane<0>(b) * absColumn[0] + splatLane<1>(b) * absColumn[1] +
                      splatLane<2>(b) * absColumn[2]))
        return true;
    const PointBlock rows = relative.rotationRows();
    const Lanes r[3] = {rows.x, rows.y, rows.z};
    const Lanes absR[3] = {absolute(r[0]) + slack, absolute(r[1]) + slack, absolute(r[2]) + slack};
    // B's face normals.
    if (beyond(splatLane<0>(t) * r[0] + splatLane<1>(t) * r[1] + splatLane<2>(t) * r[2],
               b + splatLane<0>(a) * absR[0] + splatLane<1>(a) * absR[1] + splatLane<2>(a) * absR[2]))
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

}  // namespace

bool ObbOverlap::disjointRelative(const Transform& relative, const Vector4& halfA, const Vector4& halfB,
                                  f32 tolerance) {
    return disjointLanes(TransformLanes(relative), halfA, halfB, tolerance);
}

bool ObbOverlap::disjointPlaced(const Transform& worldToA, const Transform& placementB, const Transform& boxB,
                                const Vector4& halfA, const Vector4& halfB, f32 tolerance) {
    return disjointLanes(TransformLanes(worldToA) * TransformLanes(placementB) * TransformLanes(boxB), halfA, halfB,
                         tolerance);
}

bool ObbOverlap::disjoint(const Transform& a, const Transform& b, Transform& relativeOut, const Vector4& halfA,
                          const Vector4& halfB, f32 tolerance) {
    Transform inverseA;
    a.getInverse(inverseA);
    inverseA.mul(relativeOut, b);
    return disjointRelative(relativeOut, halfA, halfB, tolerance);
}
