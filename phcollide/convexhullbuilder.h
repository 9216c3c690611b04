#pragma once
// Turns a point cloud into a convex collision shape: checks that the cloud
// spans a volume, welds near points, takes the convex hull, drops hull
// vertices in flat regions or inside long edges, and takes the hull again.
#include <vector>

#include "base/types.h"
#include "phbase/math/vector4.h"
#include "phcollide/trianglestore.h"

struct ConvexHullSettings {
    f32 weldDistance = 0.001f;
    f32 minEdgeLength = 0.01f;
    f32 lineTolerance = 0.02f;
    f32 flatnessCosine = 0.992f;
};

// One edge of a hull: its vertices in ascending order, and whether the
// triangle that listed it first named the higher one first.
struct HullEdge {
    u16 lower;
    u16 higher;
    u8 reversed;
};

namespace ConvexHullBuilder {

using PointList = std::vector<Vector4>;

// The hull of count points (four floats each, w unused) as a new store owned
// by the caller, or null for a cloud that is degenerate within tolerance,
// not finite or farther than 10^6 from the origin, or whose hull needs more
// vertices than 16-bit indices name.
phTriangleStore* build(const f32* points, u32 count, const ConvexHullSettings& settings, f32 tolerance);

// Fewer than 4 points, or all on one line or one plane within tolerance.
bool isDegenerate(const PointList& points, f32 tolerance);
// Keeps each point unless a kept one lies closer than distance; applied only
// when more than 3 points stay.
void weldPoints(PointList& points, f32 distance);
// The hull of the points as a store holding only the hull's vertices; null
// for fewer than 4 points or when the hull cannot be taken.
phTriangleStore* makeHullStore(const PointList& points);
// The triangles of the hull of n packed points (x, y, z each), three point
// indices each, in the orientation the hull library reports.
bool computeConvexHullTriangles(u32 n, const f32* packedPoints, std::vector<i32>& trianglesOut);
// Keeps the points that the triangles (three point indices each) use, in
// their order, as verticesOut (x, y, z, 0 each), and renames each index to
// its point's place there. False, with the triangles unchanged, when an
// index names no point.
bool compactVertices(const PointList& points, std::vector<i32>& triangles, std::vector<f32>& verticesOut);
// Clears the flag of each flagged vertex whose triangles' normals all lie
// within the flatness cosine of their mean; pointsOut gets the flagged
// vertices. False (pointsOut = every vertex) when fewer than 4 stay.
bool removeFlatVertices(const phTriangleStore& hull, std::vector<u8>& flags, PointList& pointsOut, f32 cosine);
// Clears the flags of flagged vertices lying within lineTolerance of an edge
// longer than minLength, except the two outermost along it.
bool removeCollinearVertices(const phTriangleStore& hull, std::vector<u8>& flags, PointList& pointsOut,
                             f32 minLength, f32 lineTolerance);

}  // namespace ConvexHullBuilder
