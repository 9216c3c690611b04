#pragma once
// Support mappings: the point of a shape farthest along a world direction.
// Each returns a pointer to a point that stays valid for the measurement, so
// that the simplex can keep pairs of support points by identity.
#include "base/types.h"
#include "phbase/math/transformlanes.h"
#include "phbase/math/vector4.h"
#include "phcollide/simplexsolver.h"

class GeometryPrimitive;
class SpherePrimitive;

// One side of a convex polygon pair: the primitive and the vertex where the
// support search stands; the searches of one measurement carry it on.
struct PolygonHandle {
    GeometryPrimitive* primitive;
    i32 currentVertex;
};

// A shape with a support function of its own. Its support points are world
// points kept here, one per simplex entry in use.
struct ImplicitHandle {
    SpherePrimitive* primitive;
    Vector4 points[SimplexCache::MAX_SIZE];
};

namespace Support {

// A geometry this small has all its projections made at once: the climb
// meets each vertex several times, as a neighbour of each vertex it passes.
inline constexpr u32 PROJECTED_AT_ONCE = 16;

// What the searches of one measurement share: the primitive's inverse world
// rotation, whether its connectivity fits its geometry and, for a climbable
// geometry of at most PROJECTED_AT_ONCE vertices, their blocks of four.
// Made from a fresh world placement.
struct PolygonFrame {
    explicit PolygonFrame(const PolygonHandle& handle);

    TransformLanes toPrimitive;
    u32 count;
    // The geometry's vertices, held here so that a search's answer is one
    // load from the frame.
    const Vector4* vertices;
    bool climbs;
    u32 blockCount = 0;
    PointBlock blocks[PROJECTED_AT_ONCE / 4];
    // Bit i set for each of the count vertices in the blocks.
    u32 inBlocks = 0;
    // Whether the searches project at once: the frame holds blocks and the
    // handle stands at one of the geometry's vertices. It holds for every
    // search of the measurement, as such a search leaves the handle standing
    // at a vertex and the scan without one leaves it as it is.
    bool projects = false;
};

// Climbs the geometry's connectivity from the handle's vertex while a
// neighbour projects strictly farther; falls back to scan without
// connectivity. The vertex is in the geometry's frame.
const Vector4* hillClimb(PolygonHandle& handle, const Vector4& worldDirection);
// (With the frame of the handle's primitive made beforehand: supportclimb.h.)
// Every vertex, from the last to the first; ties keep the higher index. Null
// for a geometry without vertices.
const Vector4* scan(PolygonHandle& handle, const Vector4& worldDirection);
// Corner 2, then 1, then 0; the strictly farther one wins.
const Vector4* triangle(const Vector4 corners[3], const Vector4& direction);
// The primitive's world support point, stored in a slot of the handle that
// none of the simplex's first `inUse` entries points to.
const Vector4* implicit(ImplicitHandle& handle, const Vector4& direction, const SimplexCache& simplex, bool sideA,
                        i32 inUse);
// The mean of the three corners.
Vector4 triangleCentroid(const Vector4 corners[3]);

}  // namespace Support
