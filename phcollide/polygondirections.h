#pragma once
// The distinct face normals and edge directions of a convex polygon
// geometry, named by the corners that give them, and the planes of its
// triangles. None of them depends on where the shape stands, so they are
// found once per geometry; a measure makes the directions from the world
// corners.
#include <vector>

#include "base/types.h"
#include "phbase/math/lanes.h"
#include "phcollide/trianglestore.h"

namespace PolygonDirections {

struct Edge {
    u16 from;
    u16 to;
};

// A triangle's plane in the geometry's frame: a point of it and its unit
// normal, turned away from the mean of the corners.
struct Plane {
    Vector4 normal;
    Vector4 point;
};

// Four planes side by side: each coordinate of their normals and points in
// one vector. The lanes past the last plane have normals that are not a
// number, so that no point is above them.
struct PlaneBlock {
    Lanes normalX, normalY, normalZ;
    Lanes pointX, pointY, pointZ;
};

struct Set {
    // The first triangle of each face direction, in triangle order.
    std::vector<IndexTriangle> faces;
    // The first edge (corner k to corner k + 1 of a triangle) of each edge
    // direction, either way round; edges that lie flat inside a face are
    // left out.
    std::vector<Edge> edges;
    // Each triangle's plane, in triangle order; degenerate triangles have none.
    std::vector<Plane> planes;
    // The same planes, four to a block.
    std::vector<PlaneBlock> planeBlocks;
};

// The set of geometry, found the first time it is asked for and again after
// corners or triangles are added. Triangles that name a corner the geometry
// does not have are left out.
const Set& of(const phTriangleStore& geometry);

}  // namespace PolygonDirections
