/*
 * Finds a shape's farthest point along a direction by comparing dot products. Polygons turn the
 * direction into their own frame once and test untransformed vertices, either all of them or by
 * walking from neighbour to neighbour starting at the handle's vertex. Spheres compute a world
 * point into a slot of their handle, while triangles answer with one of the caller's corners.
 * Results are pointers into that storage, which must outlive their use.
 */
#include "phcollide/support.h"

#include <bit>

#include "phbase/math/transformlanes.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/sphereprimitive.h"
#include "phcollide/supportclimb.h"
#include "phcollide/trianglestore.h"
#include "phcollide/vertexconnectivity.h"

namespace {

// The direction in the primitive's frame: the inverse world rotation.
Vector4 toPrimitiveFrame(const GeometryPrimitive& primitive, const Vector4& direction) {
    Vector4 local;
    // The inverse world transform is read as it stands, so it must be current before a search
    // starts.
    primitive.inverseWorldTransform.rotateVector(local, direction);
    return local;
}

}  // namespace

const Vector4* Support::scan(PolygonHandle& handle, const Vector4& worldDirection) {
    const phTriangleStore& geometry = *handle.primitive->geometry;
    const u32 count = geometry.getVertexCount();
    if (count == 0) return nullptr;
    const Vector4 d = toPrimitiveFrame(*handle.primitive, worldDirection);
    u32 best = count - 1;
    f32 bestProjection = dot(geometry.getVertex(best), d);
    // The decrement sits in the test, so i runs from count - 2 down to 0 without wrapping, and one
    // vertex skips the loop. Projections 5, 3, 5 answer index 2, as index 0 only ties.
    for (u32 i = count - 1; i-- > 0;) {
        const f32 p = dot(geometry.getVertex(i), d);
        if (p > bestProjection) {
            bestProjection = p;
            best = i;
        }
    }
    return &geometry.getVertex(best);
}

namespace {

// Climbs from current while a neighbour projects strictly farther, the
// first of equal neighbours winning; projection(i) is vertex i's.
template <class Projection>
u32 climb(const VertexConnectivity& connectivity, u32 current, u32 count, Projection projection) {
    f32 bestProjection = projection(current);
    // Each step projects strictly farther, so no vertex is visited twice.
    for (u32 step = 0; step < count; ++step) {
        // The best projection carries over between neighbours, so next ends as the farthest of
        // them, not the first improvement. If none improves, the climb stops; on a convex shape
        // with full edge links that vertex is the farthest overall.
        u32 next = current;
        for (u16 neighbour : connectivity.getNeighbours(current)) {
            const f32 p = projection(neighbour);
            if (p > bestProjection) {
                bestProjection = p;
                next = neighbour;
            }
        }
        if (next == current) break;
        current = next;
    }
    return current;
}

}  // namespace

const Vector4* Support::hillClimb(PolygonHandle& handle, const Vector4& worldDirection) {
    return hillClimb(handle, PolygonFrame(handle), worldDirection);
}

// Needs at least one projection. A tie for the highest answers -1: 2, 5, 5 gives -1, but 5, 5, 7
// gives 2, since a new highest resets the flag.
i32 Support::scanLoneFarthest(const f32* projections, u32 count) {
    u32 highest = 0;
    f32 best = projections[0];
    bool alone = true;
    for (u32 i = 1; i < count; ++i) {
        const f32 p = projections[i];
        if (p > best) {
            highest = i;
            best = p;
            // Written as a negation so that a NaN, which fails both compares, also counts as not
            // alone.
            alone = true;
        } else if (!(p < best)) {
            alone = false;
        }
    }
    return alone ? static_cast<i32>(highest) : -1;
}

const Vector4* Support::climbProjected(PolygonHandle& handle, const PolygonFrame& frame,
                                       const Projections& projections) {
    // Nothing is checked here: the caller must have connectivity, a current vertex within the
    // frame's count and projections for the vertices the climb can reach.
    return standAt(handle, frame,
                   climb(*handle.primitive->connectivity, static_cast<u32>(handle.currentVertex), frame.count,
                         [&projections](u32 i) { return projections.of[i]; }));
}

const Vector4* Support::climbUnprojected(PolygonHandle& handle, const PolygonFrame& frame,
                                         const Vector4& worldDirection) {
    const u32 count = frame.count;
    // A start vertex that is negative or past the end cannot be climbed from. The scan needs no
    // start, and answers null when there are no vertices.
    if (!frame.climbs || handle.currentVertex < 0 || static_cast<u32>(handle.currentVertex) >= count)
        return scan(handle, worldDirection);
    const Vector4* vertices = frame.vertices;
    const Vector4 d = toPrimitiveFrame(*handle.primitive, worldDirection);
    return standAt(handle, frame,
                   climb(*handle.primitive->connectivity, static_cast<u32>(handle.currentVertex), count,
                         [vertices, &d](u32 i) { return dot(vertices[i], d); }));
}

const Vector4* Support::triangle(const Vector4 corners[3], const Vector4& direction) {
    // Starting at corner 2 with a strict compare makes ties keep the higher index. Corners and
    // direction must share a frame.
    int best = 2;
    f32 bestProjection = dot(corners[2], direction);
    for (int k = 1; k >= 0; --k) {
        const f32 p = dot(corners[k], direction);
        if (p > bestProjection) {
            bestProjection = p;
            best = k;
        }
    }
    return &corners[best];
}

const Vector4* Support::implicit(ImplicitHandle& handle, const Vector4& direction, const SimplexCache& simplex,
                                 bool sideA, i32 inUse) {
    const Vector4* const* used = sideA ? simplex.supportA : simplex.supportB;
    for (Vector4& slot : handle.points) {
        bool taken = false;
        // Slots are matched by address. Overwriting one in use would move a point the simplex
        // still holds; with slots 0 and 2 in use, slot 1 is filled.
        for (i32 i = 0; i < inUse; ++i) taken = taken || used[i] == &slot;
        if (taken) continue;
        handle.primitive->getSupportPoint(slot, direction);
        return &slot;
    }
    return nullptr;  // unreachable: at most three entries are kept while a fourth is added
}

Vector4 Support::triangleCentroid(const Vector4 corners[3]) {
    const f32 third = 0.33333334f;
    return Vector4((corners[0].x + corners[1].x + corners[2].x) * third,
                   (corners[0].y + corners[1].y + corners[2].y) * third,
                   (corners[0].z + corners[1].z + corners[2].z) * third);
}
