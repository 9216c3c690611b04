#include "phcollide/triangledistance.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this squared normal length a triangle has no usable face.
constexpr f32 DEGENERATE_NORMAL = 1e-10f;

// The feature code of edge k (from corner k to corner k + 1) with the
// clamped end: -1 the start vertex, +1 the end vertex, 0 the edge itself.
u8 edgeFeature(int edge, int clampedEnd) {
    static constexpr u8 codes[3][3] = {
        {FEATURE_VERTEX0, FEATURE_EDGE01, FEATURE_VERTEX1},
        {FEATURE_VERTEX1, FEATURE_EDGE12, FEATURE_VERTEX2},
        {FEATURE_VERTEX2, FEATURE_EDGE20, FEATURE_VERTEX0},
    };
    return codes[edge][clampedEnd + 1];
}

// Whether p lies strictly inside the three edge planes of the triangle whose
// face normal is n (n = e0 x e1, so n x e_k points into the triangle).
bool insideEdgePlanes(const Vector4& p, const Vector4 corner[3], const Vector4& n) {
    for (int k = 0; k < 3; ++k) {
        const Vector4 edge = corner[(k + 1) % 3] - corner[k];
        if (!(dot(p - corner[k], cross(n, edge)) > 0.0f)) return false;
    }
    return true;
}

f32 clamp01(f32 t) { return std::clamp(t, 0.0f, 1.0f); }

// Closest points p (on p0 + s d0) and q (on q0 + t d1) of two segments with
// both parameters in [0, 1]; a zero-length segment takes parameter 0.
void closestSegmentPoints(const Vector4& p0, const Vector4& d0, const Vector4& q0, const Vector4& d1, Vector4& p,
                          Vector4& q) {
    const Vector4 r = p0 - q0;
    const f32 a = dot(d0, d0), e = dot(d1, d1), f = dot(d1, r);
    f32 s = 0.0f, t = 0.0f;
    if (a == 0.0f) {
        t = e == 0.0f ? 0.0f : clamp01(f / e);
    } else {
        const f32 c = dot(d0, r);
        if (e == 0.0f) {
            s = clamp01(-c / a);
        } else {
            const f32 b = dot(d0, d1);
            const f32 denominator = a * e - b * b;
            s = denominator != 0.0f ? clamp01((b * f - c * e) / denominator) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = clamp01((b - c) / a);
            }
        }
    }
    p = p0 + d0 * s;
    q = q0 + d1 * t;
}

enum class FaceTest { Skipped, Separated, Closest };

// The corner of `other` nearest to the plane of `face` when all its corners
// lie strictly on one side; when that corner projects inside the face, the
// pair (projection, corner) is the closest one.
FaceTest testFace(const Vector4 face[3], const Vector4 other[3], Vector4& onFace, Vector4& onOther) {
    const Vector4 n = cross(face[1] - face[0], face[2] - face[1]);
    const f32 nn = dot(n, n);
    if (!(nn > DEGENERATE_NORMAL)) return FaceTest::Skipped;
    f32 s[3];
    for (int k = 0; k < 3; ++k) s[k] = dot(face[0] - other[k], n);
    int chosen = -1;
    if (s[0] > 0.0f && s[1] > 0.0f && s[2] > 0.0f) {
        chosen = 0;
        for (int k = 1; k < 3; ++k)
            if (s[k] < s[chosen]) chosen = k;
    } else if (s[0] < 0.0f && s[1] < 0.0f && s[2] < 0.0f) {
        chosen = 0;
        for (int k = 1; k < 3; ++k)
            if (s[k] > s[chosen]) chosen = k;
    }
    if (chosen < 0) return FaceTest::Skipped;
    if (!insideEdgePlanes(other[chosen], face, n)) return FaceTest::Separated;
    onOther = other[chosen];
    onFace = other[chosen] + n * (s[chosen] / nn);
    return FaceTest::Closest;
}

}  // namespace

f32 TriangleDistance::pointTriangle(const Vector4& point, const Vector4 triangle[3], Vector4& closestOut,
                                    u8& featureOut) {
    f32 best = lengthSquared(point - triangle[0]) + 100.0f;
    Vector4 bestPoint = triangle[0];
    const u8 preset = featureOut;
    u8 bestFeature = preset;
    bool near = false;
    for (int k = 0; k < 3; ++k) {
        const Vector4& start = triangle[k];
        const Vector4 edge = triangle[(k + 1) % 3] - start;
        const f32 edgeLengthSquared = dot(edge, edge);
        f32 t = edgeLengthSquared == 0.0f ? 0.0f : -dot(start - point, edge) / edgeLengthSquared;
        int clampedEnd = 0;
        if (t < 0.0f) {
            t = 0.0f;
            clampedEnd = -1;
        } else if (t > 1.0f) {
            t = 1.0f;
            clampedEnd = 1;
        }
        const Vector4 q = start + edge * t;
        const f32 d2 = lengthSquared(q - point);
        if (!(d2 < best)) continue;
        const f32 s = -dot(triangle[(k + 2) % 3] - q, q - point);
        if (s < 0.0f) {  // the point lies beyond this edge
            closestOut = q;
            featureOut = edgeFeature(k, clampedEnd);
            return std::sqrt(d2);
        }
        best = d2;
        bestPoint = q;
        bestFeature = edgeFeature(k, clampedEnd);
        if (s < d2) near = true;
    }
    // The best candidate names its own feature: a point in a vertex region
    // can reach here with the vertex found through a clamped edge.
    closestOut = bestPoint;
    featureOut = bestFeature;
    const Vector4 n = cross(triangle[1] - triangle[0], triangle[2] - triangle[1]);
    const f32 nn = dot(n, n);
    if (!(nn > DEGENERATE_NORMAL)) return near ? std::sqrt(best) : 0.0f;
    if (insideEdgePlanes(point, triangle, n)) {
        closestOut = point + n * (dot(triangle[0] - point, n) / nn);
        featureOut = static_cast<u8>((preset & ~1u) | 2u);
        return length(closestOut - point);
    }
    return std::sqrt(best);
}

f32 TriangleDistance::triangleTriangle(const Vector4 triA[3], const Vector4 triB[3], Vector4& pointOnAOut,
                                       Vector4& pointOnBOut) {
    f32 best = lengthSquared(triA[0] - triB[0]) + 100.0f;
    pointOnAOut = triA[0];
    pointOnBOut = triB[0];
    bool shownDisjoint = false;
    for (int i = 0; i < 3; ++i) {
        const Vector4 edgeA = triA[(i + 1) % 3] - triA[i];
        for (int j = 0; j < 3; ++j) {
            const Vector4 edgeB = triB[(j + 1) % 3] - triB[j];
            Vector4 p, q;
            closestSegmentPoints(triA[i], edgeA, triB[j], edgeB, p, q);
            const Vector4 v = q - p;
            const f32 d2 = dot(v, v);
            if (!(d2 < best)) continue;
            const f32 a = dot(triA[(i + 2) % 3] - p, v);
            const f32 b = dot(q - triB[(j + 2) % 3], v);
            pointOnAOut = p;
            pointOnBOut = q;
            if (a <= 0.0f && b <= 0.0f) return std::sqrt(d2);
            best = d2;
            if (std::max(a, 0.0f) + std::max(b, 0.0f) < d2) shownDisjoint = true;
        }
    }
    const Vector4 edgePointA = pointOnAOut, edgePointB = pointOnBOut;
    const FaceTest faceA = testFace(triA, triB, pointOnAOut, pointOnBOut);
    if (faceA == FaceTest::Closest) return length(pointOnBOut - pointOnAOut);
    if (faceA == FaceTest::Separated) shownDisjoint = true;
    const FaceTest faceB = testFace(triB, triA, pointOnBOut, pointOnAOut);
    if (faceB == FaceTest::Closest) return length(pointOnBOut - pointOnAOut);
    if (faceB == FaceTest::Separated) shownDisjoint = true;
    if (!shownDisjoint) return 0.0f;
    pointOnAOut = edgePointA;
    pointOnBOut = edgePointB;
    return std::sqrt(best);
}
