#pragma once
// Closest points by plain enumeration, to check the contact routines against.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "phbase/math/vector4.h"

// Closest point of a segment by nested search over its parameter; t out.
inline Vector4 bruteClosestOnSegment(const Vector4& a, const Vector4& b, const Vector4& p, f32& t) {
    const Vector4 e = b - a;
    const f32 ee = dot(e, e);
    t = ee > 0.0f ? std::clamp(dot(p - a, e) / ee, 0.0f, 1.0f) : 0.0f;
    return a + e * t;
}

enum class BruteFeature { Vertex, Edge, Face, Unclear };

// Closest point of a triangle to p by trying the face and the three edges.
// feature names where it lies, Unclear within margin of a region border.
inline Vector4 bruteClosestOnTriangle(const Vector4 tri[3], const Vector4& p, BruteFeature& feature,
                                      f32 margin = 1e-3f) {
    const Vector4 n = cross(tri[1] - tri[0], tri[2] - tri[0]);
    const f32 nn = dot(n, n);
    Vector4 best;
    f32 bestD = FLT_MAX;
    feature = BruteFeature::Unclear;
    if (nn > 1e-12f) {
        const Vector4 q = p - n * (dot(p - tri[0], n) / nn);
        f32 w[3];
        for (int k = 0; k < 3; ++k) w[k] = dot(cross(tri[(k + 2) % 3] - tri[(k + 1) % 3], q - tri[(k + 1) % 3]), n) / nn;
        if (w[0] >= 0 && w[1] >= 0 && w[2] >= 0) {
            best = q;
            bestD = lengthSquared(q - p);
            feature = std::min({w[0], w[1], w[2]}) > margin ? BruteFeature::Face : BruteFeature::Unclear;
        }
    }
    for (int k = 0; k < 3; ++k) {
        f32 t;
        const Vector4 q = bruteClosestOnSegment(tri[k], tri[(k + 1) % 3], p, t);
        const f32 d = lengthSquared(q - p);
        if (d < bestD) {
            bestD = d;
            best = q;
            if (t > margin && t < 1.0f - margin) feature = BruteFeature::Edge;
            else if (t == 0.0f || t == 1.0f) feature = BruteFeature::Vertex;
            else feature = BruteFeature::Unclear;
        }
    }
    return best;
}

// Minimum of a convex function of one parameter on [0, 1].
template <class F>
f32 ternaryMinimum(F f, f32& argmin) {
    f32 lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 40; ++i) {
        const f32 m1 = lo + (hi - lo) / 3.0f, m2 = hi - (hi - lo) / 3.0f;
        if (f(m1) < f(m2)) hi = m2;
        else lo = m1;
    }
    argmin = (lo + hi) * 0.5f;
    return f(argmin);
}

inline bool segmentCrossesTriangle(const Vector4& a, const Vector4& b, const Vector4 tri[3]) {
    const Vector4 n = cross(tri[1] - tri[0], tri[2] - tri[0]);
    const f32 da = dot(a - tri[0], n), db = dot(b - tri[0], n);
    if (da * db > 0.0f || da == db) return false;
    const Vector4 q = a + (b - a) * (da / (da - db));
    for (int k = 0; k < 3; ++k)
        if (dot(cross(tri[(k + 1) % 3] - tri[k], q - tri[k]), n) < 0.0f) return false;
    return true;
}

// Distance between two triangles: 0 when an edge of one crosses the other,
// else the least of the corner-triangle and edge-edge distances.
inline f32 bruteTriangleDistance(const Vector4 a[3], const Vector4 b[3]) {
    for (int k = 0; k < 3; ++k)
        if (segmentCrossesTriangle(a[k], a[(k + 1) % 3], b) || segmentCrossesTriangle(b[k], b[(k + 1) % 3], a))
            return 0.0f;
    f32 best = FLT_MAX;
    BruteFeature ignored;
    for (int k = 0; k < 3; ++k) {
        best = std::min(best, length(bruteClosestOnTriangle(b, a[k], ignored) - a[k]));
        best = std::min(best, length(bruteClosestOnTriangle(a, b[k], ignored) - b[k]));
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const Vector4 a0 = a[i], a1 = a[(i + 1) % 3], b0 = b[j], b1 = b[(j + 1) % 3];
            f32 s;
            const f32 d = ternaryMinimum(
                [&](f32 u) {
                    f32 t;
                    const Vector4 p = a0 + (a1 - a0) * u;
                    return length(bruteClosestOnSegment(b0, b1, p, t) - p);
                },
                s);
            best = std::min(best, d);
        }
    return best;
}

// The gap between two point sets along unit direction n: how far every
// point of a lies beyond every point of b.
inline f32 gapAlong(const std::vector<Vector4>& a, const std::vector<Vector4>& b, const Vector4& n) {
    f32 minA = FLT_MAX, maxB = -FLT_MAX;
    for (const Vector4& p : a) minA = std::min(minA, dot(p, n));
    for (const Vector4& p : b) maxB = std::max(maxB, dot(p, n));
    return minA - maxB;
}
