// Covariance of a triangle set, the point-inside test and the ray-triangle
// intersection it uses.
#include <cmath>

#include "phcollide/trianglestore.h"

// Sums each triangle's second moment about the origin, weighted by area, then shifts the total to
// the mean. The factor 1/12 common to the triangles is left to the end.
void phTriangleStore::computeCovariance(const Vector4* vertices, const IndexTriangle* triangles, u32 count,
                                        Matrix3& s, Vector4& mean) {
    f32 totalArea = 0.0f;
    Vector4 weightedSum;
    s.setZero();
    for (u32 t = 0; t < count; ++t) {
        const Vector4& p = vertices[triangles[t].indices[0]];
        const Vector4& q = vertices[triangles[t].indices[1]];
        const Vector4& r = vertices[triangles[t].indices[2]];
        const f32 area = 0.5f * length(cross(p - r, p - q));
        const Vector4 m = (p + q + r) * 0.33333334f;
        if (area > 0.0f) {
            totalArea += area;
            weightedSum += m * area;
            // 9 m m is the product of the corner sum p + q + r with itself, as m is a third of
            // that sum.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    s.at(i, j) += area * (9.0f * m[i] * m[j] + p[i] * p[j] + q[i] * q[j] + r[i] * r[j]);
        } else {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) s.at(i, j) += p[i] * p[j] + q[i] * q[j] + r[i] * r[j];
        }
    }
    if (totalArea > 0.0f) {
        mean = weightedSum * (1.0f / totalArea);
        // Corners (0,0,0), (1,0,0), (0,1,0) have area 0.5 and mean x 1/3: entry (0,0) is 1/12 -
        // 0.5/9 = 1/36.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) s.at(i, j) = s.at(i, j) * 0.083333336f - totalArea * mean[i] * mean[j];
    } else {
        mean.setZero();
        s.setIdentity();
    }
}

namespace {

// Whether point lies on the inner side of the triangle's plane.
bool isOnInnerSide(const Vector4& point, const Vector4& p0, const Vector4& p1, const Vector4& p2) {
    // The normal follows the right-hand rule over p0, p1, p2, so inner means behind a triangle
    // wound counter-clockwise as seen from outside. A point on the plane counts as inner.
    Vector4 n = cross(p2 - p1, p0 - p1);
    const f32 len = length(n);
    if (len != 0.0f) n *= 1.0f / len;
    return dot(n, point - p0) <= 0.0f;
}

}  // namespace

u8 phTriangleStore::isPointInside(const phTriangleStore& store, const Vector4& point, const Vector4& direction,
                                  u8 tie) {
    bool hitAhead = false, hitBehind = false;
    f32 tAhead = 0.0f, tBehind = 0.0f;
    bool innerAhead = false, innerBehind = false;
    for (u32 i = 0; i < store.getTriangleCount(); ++i) {
        const IndexTriangle& tri = store.getTriangle(i);
        const Vector4& p0 = store.getVertex(tri.indices[0]);
        const Vector4& p1 = store.getVertex(tri.indices[1]);
        const Vector4& p2 = store.getVertex(tri.indices[2]);
        f32 t, u, v;
        if (!RayTriangle::intersect(t, u, v, point, direction, p0, p1, p2, false)) continue;
        // A hit at t = 0, with the point on the triangle, counts as behind.
        if (t > 0.0f) {
            if (!hitAhead || t < tAhead) {
                hitAhead = true;
                tAhead = t;
                innerAhead = isOnInnerSide(point, p0, p1, p2);
            }
        } else if (!hitBehind || t > tBehind) {
            hitBehind = true;
            tBehind = t;
            innerBehind = isOnInnerSide(point, p0, p1, p2);
        }
    }
    // With tie 0, a side without a hit already means outside. With another tie, the one side that
    // was hit decides alone, and no hit at all gives 0.
    if (tie == 0 && (!hitAhead || !hitBehind)) return 0;
    if (!hitAhead) return hitBehind && innerBehind;
    if (!hitBehind) return innerAhead;
    if (innerAhead && innerBehind) return 1;
    if (!innerAhead && !innerBehind) return 0;
    return tie;
}

bool RayTriangle::intersect(f32& t, f32& u, f32& v, const Vector4& origin, const Vector4& direction,
                            const Vector4& p0, const Vector4& p1, const Vector4& p2, bool cull) {
    const Vector4 e1 = p1 - p0;
    const Vector4 e2 = p2 - p0;
    const Vector4 p = cross(direction, e2);
    const f32 det = dot(e1, p);
    // A det near 0 means that the line runs almost parallel to the plane or the triangle has
    // almost no area. The bound is absolute, so the lengths of direction and the edges affect it.
    if (cull ? det < 0.0001f : (det > -0.0001f && det < 0.0001f)) return false;
    const Vector4 tv = origin - p0;
    const Vector4 q = cross(tv, e1);
    f32 uu = dot(tv, p);
    f32 vv = dot(direction, q);
    // t may be negative, as the whole line is tested; isPointInside relies on this to find hits
    // behind the point.
    const f32 tt = dot(e2, q) / det;
    if (cull) {
        // det is positive here, so the weights can be compared with it undivided, and a miss costs
        // no division for them.
        if (uu < 0.0f || uu > det || vv < 0.0f || uu + vv > det) return false;
        uu /= det;
        vv /= det;
    } else {
        // det may be negative here, so the division comes before the range test: uu = -2 with det
        // = -4 is a valid weight of 0.5.
        uu /= det;
        vv /= det;
        if (uu < 0.0f || uu > 1.0f || vv < 0.0f || uu + vv > 1.0f) return false;
    }
    t = tt;
    u = uu;
    v = vv;
    return true;
}
