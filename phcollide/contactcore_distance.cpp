// The distance iteration over support mappings and the deepest-point
// routines against a plane.
#include <cfloat>
#include <cmath>

#include "phbase/math/transformlanes.h"
#include "phcollide/contactcore.h"
#include "phcollide/contactfill.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/planeprimitive.h"
#include "phcollide/sphereprimitive.h"
#include "phcollide/supportclimb.h"

namespace {

using ContactFill::isFinite;

// How far the shapes may reach past a reported normal's separating plane
// (rounding) before the normal is not believed.
constexpr f32 kSeparationSlack = 1e-3f;

// A convex polygon primitive: support points are its vertices, in its frame.
// Its world placement must be fresh when the side is made.
struct PolygonSide {
    PolygonHandle& handle;
    TransformLanes world{handle.primitive->worldTransform};
    Support::PolygonFrame frame{handle};

    bool isEmpty() const { return handle.primitive->geometry->getVertexCount() == 0; }
    Vector4 centre() const { return vectorOf(world.translation()); }
    const Vector4* support(const Vector4& d, const SimplexCache&, i32) { return Support::hillClimb(handle, frame, d); }
    Lanes toWorld(const Vector4& p) const { return world.place(lanesOf(p)); }
};

// A world triangle.
struct TriangleSide {
    const Vector4* corners;

    bool isEmpty() const { return false; }
    Vector4 centre() const { return Support::triangleCentroid(corners); }
    const Vector4* support(const Vector4& d, const SimplexCache&, i32) { return Support::triangle(corners, d); }
    Lanes toWorld(const Vector4& p) const { return lanesOf(p); }
};

// A fixed world point.
struct PointSide {
    const Vector4* point;

    bool isEmpty() const { return false; }
    Vector4 centre() const { return *point; }
    const Vector4* support(const Vector4&, const SimplexCache&, i32) { return point; }
    Lanes toWorld(const Vector4& p) const { return lanesOf(p); }
};

// A shape with its own world support function.
struct ImplicitSide {
    ImplicitHandle& handle;
    bool sideA;

    bool isEmpty() const { return false; }
    Vector4 centre() const { return handle.primitive->worldTransform.getTranslation(); }
    const Vector4* support(const Vector4& d, const SimplexCache& simplex, i32 inUse) {
        return Support::implicit(handle, d, simplex, sideA, inUse);
    }
    Lanes toWorld(const Vector4& p) const { return lanesOf(p); }
};

// How the iteration measures progress: on |v|^2 for polygon shapes, on |v|
// for implicit shapes (which also stop when a support point repeats).
struct IterationRule {
    bool onLength;
};

// The sum of *points[i] * weights[i] from i = 0 on, each lane as the scalar
// sum goes.
Vector4 weightedSum(const Vector4* const* points, const f32* weights, i32 count) {
    Lanes sum = splat(0.0f);
    for (i32 i = 0; i < count; ++i) sum += lanesOf(*points[i]) * splat(weights[i]);
    return vectorOf(sum);
}

// -v and a - b as the vector operations give them, formed in lanes: the
// searches read their directions as lanes, and four floats written one at
// a time and read at once wait for the writes to land.
Vector4 negated(const Vector4& v) { return vectorOf(-lanesOf(v)); }
Vector4 differenceOf(const Vector4& a, const Vector4& b) { return vectorOf(lanesOf(a) - lanesOf(b)); }

// The point of the difference of the shapes that a pair of support points gives.
template <class SideA, class SideB>
Vector4 difference(const SideA& a, const SideB& b, const Vector4& supportA, const Vector4& supportB) {
    return vectorOf(a.toWorld(supportA) - b.toWorld(supportB));
}

template <class SideA, class SideB>
f32 distanceIteration(SideA& a, SideB& b, ContactPoint& out, SimplexCache& simplex, IterationRule rule) {
    if (a.isEmpty() || b.isEmpty()) return ContactCore::NOT_MEASURED;
    if (simplex.size < 0 || simplex.size > SimplexCache::MAX_SIZE) simplex.size = 0;
    if (simplex.size == 0) {
        const Vector4 d = differenceOf(a.centre(), b.centre());
        simplex.supportA[0] = a.support(negated(d), simplex, 0);
        simplex.supportB[0] = b.support(d, simplex, 0);
        simplex.size = 1;
    }
    Vector4 points[SimplexCache::MAX_SIZE];
    for (i32 i = 0; i < simplex.size; ++i) points[i] = difference(a, b, *simplex.supportA[i], *simplex.supportB[i]);

    const f32 overlap = rule.onLength ? 1e-5f : 1e-10f;
    f32 weights[SimplexCache::MAX_SIZE] = {};
    f32 prev = FLT_MAX;
    Vector4 v;
    i32 kept = 0;
    // The last point of the difference found, and the direction searched.
    Vector4 w, searchedAlong;
    bool searched = false;
    for (int iteration = 0; iteration < ContactCore::MAX_ITERATIONS; ++iteration) {
        if (!SimplexSolver::solve(points, simplex, weights, v)) return ContactCore::OVERLAP;
        kept = simplex.size;
        const f32 cur = rule.onLength ? length(v) : lengthSquared(v);
        if (!(cur < prev)) break;
        prev = cur;
        if (cur < overlap) return ContactCore::OVERLAP;
        if (kept == SimplexCache::MAX_SIZE) break;
        const Vector4* supportA = a.support(negated(v), simplex, kept);
        const Vector4* supportB = b.support(v, simplex, kept);
        w = difference(a, b, *supportA, *supportB);
        searchedAlong = v;
        searched = true;
        bool repeats = false;
        for (i32 i = 0; i < kept && rule.onLength; ++i) repeats = repeats || lengthSquared(w - points[i]) < 1e-6f;
        if (repeats) break;
        simplex.supportA[kept] = supportA;
        simplex.supportB[kept] = supportB;
        points[kept] = w;
        simplex.size = kept + 1;
    }
    // The simplex ends as the last solve left it.
    simplex.size = kept;

    const f32 distance = rule.onLength ? prev : std::sqrt(prev);
    const Vector4 pointA = weightedSum(simplex.supportA, weights, kept);
    const Vector4 pointB = weightedSum(simplex.supportB, weights, kept);
    const Vector4 normal = ContactFill::normalisedOrZero(v);
    // The documented iteration reports the distance it converged to. Here
    // the normal must also separate the shapes, nothing of a lying behind
    // b's farthest point along it, or the shapes are reported as
    // overlapping: where they touch, rounding can end the iteration on a
    // face of the simplex the origin lies just behind, with a tiny distance
    // and a normal that points sideways or turned round (a box resting on
    // another got one now and then, was pushed sideways and slid off the
    // stack).
    // Most iterations end because the point found along v did not bring
    // them nearer and the solve dropped it, leaving v with the same bits: the
    // searches would find that point again (a climb stands where it ended),
    // so it is not searched for twice.
    if (!searched || !sameBits(lanesOf(v), lanesOf(searchedAlong)))
        w = difference(a, b, *a.support(negated(v), simplex, kept), *b.support(v, simplex, kept));
    if (dot(normal, w) < -kSeparationSlack) return ContactCore::OVERLAP;
    const Vector4 position = vectorOf(a.toWorld(pointA)) - normal * (0.5f * distance);
    if (!std::isfinite(distance) || !isFinite(normal) || !isFinite(position) || !isFinite(pointA) || !isFinite(pointB))
        return ContactCore::NOT_MEASURED;
    return ContactFill::write(out, normal, position, pointA, pointB, distance);
}

constexpr IterationRule POLYGON_RULE{false};
constexpr IterationRule IMPLICIT_RULE{true};

// supportPoint is what the contact keeps as its first witness point; p is
// the same point in the world.
f32 deepestPoint(const Vector4& supportPoint, const Vector4& p, PlanePrimitive& plane, ContactPoint& out) {
    Vector4 n, local;
    plane.worldTransform.rotateVector(n, plane.normal);
    plane.inverseWorldTransform.transformPoint(local, p);
    const f32 s = dot(plane.normal, local) - plane.distance;
    if (!std::isfinite(s) || !isFinite(n) || !isFinite(supportPoint)) return ContactCore::NOT_MEASURED;
    if (s < 0.0f) return ContactCore::OVERLAP;
    const Vector4 position = p - n * (0.5f * s);
    Vector4 onPlane;
    plane.inverseWorldTransform.transformPoint(onPlane, p - n * s);
    return ContactFill::write(out, n, position, supportPoint, onPlane, s);
}

f32 planePolygon(PolygonHandle& handle, PlanePrimitive& plane, ContactPoint& out, bool climb) {
    handle.primitive->updateWorldTransform();
    plane.updateWorldTransform();
    Vector4 n;
    plane.worldTransform.rotateVector(n, plane.normal);
    const Vector4* support = climb ? Support::hillClimb(handle, -n) : Support::scan(handle, -n);
    if (!support) return ContactCore::NOT_MEASURED;
    Vector4 p;
    handle.primitive->worldTransform.transformPoint(p, *support);
    return deepestPoint(*support, p, plane, out);
}

}  // namespace

f32 ContactCore::convexConvex(PolygonHandle& a, PolygonHandle& b, ContactPoint& out, SimplexCache& simplex) {
    a.primitive->updateWorldTransform();
    b.primitive->updateWorldTransform();
    PolygonSide sideA{a};
    PolygonSide sideB{b};
    return distanceIteration(sideA, sideB, out, simplex, POLYGON_RULE);
}

f32 ContactCore::implicitImplicit(ImplicitHandle& a, ImplicitHandle& b, ContactPoint& out, SimplexCache& simplex) {
    a.primitive->updateWorldTransform();
    b.primitive->updateWorldTransform();
    ImplicitSide sideA{a, true};
    ImplicitSide sideB{b, false};
    return distanceIteration(sideA, sideB, out, simplex, IMPLICIT_RULE);
}

f32 ContactCore::convexTriangle(PolygonHandle& a, const Vector4 triangle[3], ContactPoint& out, SimplexCache& simplex) {
    a.primitive->updateWorldTransform();
    PolygonSide sideA{a};
    TriangleSide sideB{triangle};
    return distanceIteration(sideA, sideB, out, simplex, POLYGON_RULE);
}

f32 ContactCore::pointConvex(const Vector4& point, PolygonHandle& b, ContactPoint& out, SimplexCache& simplex) {
    b.primitive->updateWorldTransform();
    PointSide sideA{&point};
    PolygonSide sideB{b};
    return distanceIteration(sideA, sideB, out, simplex, POLYGON_RULE);
}

f32 ContactCore::planeGeometry(PolygonHandle& handle, PlanePrimitive& plane, ContactPoint& out) {
    return planePolygon(handle, plane, out, false);
}

f32 ContactCore::planeConvex(PolygonHandle& handle, PlanePrimitive& plane, ContactPoint& out) {
    return planePolygon(handle, plane, out, true);
}

f32 ContactCore::planeImplicit(ImplicitHandle& handle, PlanePrimitive& plane, ContactPoint& out) {
    plane.updateWorldTransform();
    Vector4 n;
    plane.worldTransform.rotateVector(n, plane.normal);
    Vector4& p = handle.points[0];
    handle.primitive->getSupportPoint(p, -n);
    return deepestPoint(p, p, plane, out);
}
