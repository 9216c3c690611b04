#pragma once
// Support mappings: the point of a shape farthest along a world direction.
// Each returns a pointer to a point that stays valid for the measurement, so
// that the simplex can keep pairs of support points by identity.
#include "base/types.h"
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
