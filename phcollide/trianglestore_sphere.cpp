// The bounding sphere of a point set: shuffled incremental minimal spheres,
// checked against the sphere of the points' box.
#include <cfloat>
#include <cmath>
#include <utility>

#include "phbase/container/physicsarray.h"
#include "phcollide/trianglestore.h"

namespace {

// Finds an enclosing sphere for a point array and reports whether it came from the sphere search
// or from the points' box. Closed-form spheres of two, three and four points are the building
// blocks, and the larger ones also try their smaller subsets. From four points on, a shuffled
// order is walked and the sphere is rebuilt whenever a point falls outside. The entry function
// keeps only the centre of that search, measures the radius afresh over all points, and takes the
// box centre when that gives the smaller radius.
struct Sphere {
    Vector4 centre;
    f32 radius;
};

// The boundary counts as inside and no slack is added, so rounding can leave a defining point just
// outside.
bool contains(const Sphere& s, const Vector4& p) { return s.radius * s.radius >= lengthSquared(p - s.centre); }

Sphere sphereOf(const Vector4& p) { return {p, 0.0f}; }

Sphere sphereOf(const Vector4& p0, const Vector4& p1) {
    return {(p0 + p1) * 0.5f, length(p1 - p0) * 0.5f};
}

// Replaces s by the sphere of the pair when that holds the remaining point and
// is smaller.
void tryPair(Sphere& s, const Vector4& p0, const Vector4& p1, const Vector4& rest) {
    const Sphere pair = sphereOf(p0, p1);
    if (contains(pair, rest) && pair.radius < s.radius) s = pair;
}

Sphere sphereOf(const Vector4& p0, const Vector4& p1, const Vector4& p2) {
    const Vector4 a = p0 - p2;
    const Vector4 b = p1 - p2;
    const f32 aa = lengthSquared(a);
    const f32 bb = lengthSquared(b);
    const f32 ab = dot(a, b);
    const f32 det = aa * bb - ab * ab;
    Sphere s;
    // det equals the squared length of cross(a, b), near zero for collinear or coinciding points.
    // The huge radius set here loses to an ordinary pair sphere that holds the third point.
    if (std::fabs(det) <= 0.0001f) {
        s = {Vector4(FLT_MAX, FLT_MAX, FLT_MAX), FLT_MAX};
    } else {
        // The circumcentre relative to p2. With a = (2,0,0) and b = (0,2,0), det is 16 and offset
        // is (32,32,0) / 32 = (1,1,0), radius sqrt(2).
        const Vector4 offset = cross(b * aa - a * bb, cross(a, b)) * (0.5f / det);
        s = {p2 + offset, length(offset)};
    }
    // In an obtuse triangle the longest side's sphere holds the third corner and is smaller than
    // the circumscribed one.
    tryPair(s, p0, p1, p2);
    tryPair(s, p0, p2, p1);
    tryPair(s, p1, p2, p0);
    return s;
}

void tryTriple(Sphere& s, const Vector4& p0, const Vector4& p1, const Vector4& p2, const Vector4& rest) {
    const Sphere triple = sphereOf(p0, p1, p2);
    if (contains(triple, rest) && triple.radius < s.radius) s = triple;
}

Sphere sphereOf(const Vector4& p0, const Vector4& p1, const Vector4& p2, const Vector4& p3) {
    const Vector4 d1 = p1 - p0;
    const Vector4 d2 = p2 - p0;
    const Vector4 d3 = p3 - p0;
    const Vector4 c23 = cross(d2, d3);
    const f32 det = dot(d1, c23);
    Sphere s;
    // Nearly coplanar points give no usable circumsphere. The centroid with the farthest distance
    // encloses them, though seldom tightly, and the triples below may improve on it.
    if (std::fabs(det) < 0.0001f) {
        s.centre = (p0 + p1 + p2 + p3) * 0.25f;
        f32 largest = 0.0f;
        for (const Vector4* p : {&p0, &p1, &p2, &p3}) largest = std::fmax(largest, lengthSquared(*p - s.centre));
        s.radius = std::sqrt(largest);
    } else {
        // Solves for the point equally far from all four. Edges of 2 along x, y and z give det 8
        // and x = (1,1,1), radius 1.73; the triple p1, p2, p3 then wins with radius 1.63.
        const Vector4 x = (c23 * (0.5f * lengthSquared(d1)) + cross(d3, d1) * (0.5f * lengthSquared(d2)) +
                           cross(d1, d2) * (0.5f * lengthSquared(d3))) *
                          (1.0f / det);
        s = {p0 + x, length(x)};
    }
    tryTriple(s, p0, p1, p2, p3);
    tryTriple(s, p0, p1, p3, p2);
    tryTriple(s, p0, p2, p3, p1);
    tryTriple(s, p1, p2, p3, p0);
    return s;
}

// The incremental passes over the shuffled points a.
class IncrementalSphere {
public:
    explicit IncrementalSphere(const Vector4* const* a) : m_a(a) {}

    Sphere run(u32 n) {
        const Vector4* const* a = m_a;
        m_sphere = sphereOf(*a[0], *a[1], *a[2], *a[3]);
        // The nested passes start at 4, 3, 2 and 1, just past the leading points their first
        // sphere was built from, so the four points of a rebuild have distinct indices.
        for (u32 i = 4; i < n; ++i)
            if (!contains(m_sphere, *a[i])) updateWithOne(i, *a[i]);
        return m_sphere;
    }

private:
    void updateWithOne(u32 i, const Vector4& q1) {
        const Vector4* const* a = m_a;
        m_sphere = sphereOf(*a[0], *a[1], *a[2], q1);
        // The nested calls overwrite m_sphere and this loop goes on with the new one, without
        // returning to points already passed.
        for (u32 j = 3; j < i; ++j)
            if (!contains(m_sphere, *a[j])) updateWithTwo(j, *a[j], q1);
    }
    void updateWithTwo(u32 j, const Vector4& q2, const Vector4& q1) {
        const Vector4* const* a = m_a;
        m_sphere = sphereOf(*a[0], *a[1], q2, q1);
        for (u32 k = 2; k < j; ++k)
            if (!contains(m_sphere, *a[k])) updateWithThree(k, *a[k], q2, q1);
    }
    void updateWithThree(u32 k, const Vector4& q3, const Vector4& q2, const Vector4& q1) {
        const Vector4* const* a = m_a;
        m_sphere = sphereOf(*a[0], q3, q2, q1);
        for (u32 l = 1; l < k; ++l)
            if (!contains(m_sphere, *a[l])) m_sphere = sphereOf(*a[l], q3, q2, q1);
    }

    const Vector4* const* m_a;
    Sphere m_sphere{};
};

Sphere shuffledIncrementalSphere(const Vector4* points, u32 n) {
    PhysicsArray<const Vector4*> order;
    order.reserve(n);
    // Shuffling pointers leaves the caller's array untouched; the fixed seed makes equal input
    // give equal results.
    for (u32 i = 0; i < n; ++i) order.pushBack(points + i);
    u32 seed = 0x39E43;
    for (u32 i = n - 1; i >= 1; --i) {
        seed = seed * 0x19660Du + 0x3C6EF35Fu;
        // For four points the first draw is 11974, and 11974 % 4 = 2, so slots 3 and 2 trade
        // places.
        const u32 j = (seed & 0x7FFF) % (i + 1);
        if (j != i) std::swap(order[static_cast<i32>(i)], order[static_cast<i32>(j)]);
    }
    return IncrementalSphere(order.data()).run(n);
}

f32 largestDistance(const Vector4* points, u32 n, const Vector4& centre) {
    f32 largest = 0.0f;
    for (u32 i = 0; i < n; ++i) largest = std::fmax(largest, lengthSquared(points[i] - centre));
    return std::sqrt(largest);
}

}  // namespace

u8 phTriangleStore::computeBoundingSphere(const Vector4* points, u32 n, Vector4& centreOut, f32& radiusOut) {
    // Must come first: the code below reads points[0], and the shuffle's n - 1 would wrap around.
    if (n == 0) {
        centreOut.setZero();
        radiusOut = 0.0f;
        return 1;
    }
    Sphere s;
    switch (n) {
    case 1: s = sphereOf(points[0]); break;
    case 2: s = sphereOf(points[0], points[1]); break;
    case 3: s = sphereOf(points[0], points[1], points[2]); break;
    default: s = shuffledIncrementalSphere(points, n); break;
    }
    // Replaces the search's radius, so points it left slightly outside are covered. A centre at
    // FLT_MAX overflows to an infinite radius here and loses to the box.
    s.radius = largestDistance(points, n, s.centre);

    Vector4 lo = points[0], hi = points[0];
    for (u32 i = 1; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], points[i][k]);
            hi[k] = std::fmax(hi[k], points[i][k]);
        }
    const Vector4 boxCentre = (lo + hi) * 0.5f;
    const f32 boxRadius = largestDistance(points, n, boxCentre);
    // A tie keeps the search's sphere; the answer 0 marks the box fallback.
    if (s.radius <= boxRadius) {
        centreOut.set(s.centre.x, s.centre.y, s.centre.z);
        radiusOut = s.radius;
        return 1;
    }
    centreOut.set(boxCentre.x, boxCentre.y, boxCentre.z);
    radiusOut = boxRadius;
    return 0;
}
