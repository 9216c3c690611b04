#include "phcollide/polygondirections.h"

#include <cmath>
#include <limits>
#include <memory>

#include "phcollide/contactfill.h"

namespace {

using ContactFill::normalisedOrZero;

// Whether a unit direction is missing from the list, either way round (an
// axis is tried both ways); appends it when it is.
bool addDirection(std::vector<Vector4>& list, const Vector4& d) {
    if (lengthSquared(d) < 0.5f) return false;
    for (const Vector4& known : list)
        if (std::fabs(dot(known, d)) > 0.9999f) return false;
    list.push_back(d);
    return true;
}

// A geometry's set, found from its corners and triangles.
class Finder {
public:
    explicit Finder(const phTriangleStore& g)
        : vertices(g.getVertices()), vertexCount(g.getVertexCount()), triangles(g.getTriangles()),
          triangleCount(g.getTriangleCount()) {}

    void find(PolygonDirections::Set& set) const {
        if (vertexCount == 0) return;
        // Zero for a triangle naming a corner the geometry lacks.
        std::vector<Vector4> triangleNormals(triangleCount);
        for (size_t t = 0; t < triangleCount; ++t) {
            const IndexTriangle& tri = triangles[t];
            if (!namesCorners(tri)) continue;
            const Vector4& p0 = vertices[tri.indices[0]];
            triangleNormals[t] = normalisedOrZero(cross(vertices[tri.indices[1]] - p0, vertices[tri.indices[2]] - p0));
        }
        std::vector<Vector4> normals, edges;
        for (size_t t = 0; t < triangleCount; ++t) {
            const IndexTriangle& tri = triangles[t];
            if (!namesCorners(tri)) continue;
            if (addDirection(normals, triangleNormals[t])) set.faces.push_back(tri);
            for (int k = 0; k < 3; ++k) {
                const PolygonDirections::Edge edge{tri.indices[k], tri.indices[(k + 1) % 3]};
                if (isFlat(t, edge, triangleNormals)) continue;
                if (addDirection(edges, normalisedOrZero(vertices[edge.to] - vertices[edge.from])))
                    set.edges.push_back(edge);
            }
        }
        findPlanes(set, triangleNormals);
    }

private:
    const Vector4* vertices;
    size_t vertexCount;
    const IndexTriangle* triangles;
    size_t triangleCount;

    bool namesCorners(const IndexTriangle& tri) const {
        return tri.indices[0] < vertexCount && tri.indices[1] < vertexCount && tri.indices[2] < vertexCount;
    }
    // Each triangle's normal, turned away from the mean of the corners;
    // degenerate triangles (no unit normal) give no plane.
    void findPlanes(PolygonDirections::Set& set, const std::vector<Vector4>& triangleNormals) const {
        Vector4 centre;
        for (size_t v = 0; v < vertexCount; ++v) centre += vertices[v];
        centre = centre * (1.0f / static_cast<f32>(vertexCount));
        for (size_t t = 0; t < triangleCount; ++t) {
            const Vector4& n = triangleNormals[t];
            if (!(lengthSquared(n) > 0.5f)) continue;
            const Vector4& a = vertices[triangles[t].indices[0]];
            set.planes.push_back({dot(n, centre - a) > 0.0f ? -n : n, a});
        }
        blockPlanes(set);
    }
    static void blockPlanes(PolygonDirections::Set& set) {
        const f32 none = std::numeric_limits<f32>::quiet_NaN();
        for (size_t first = 0; first < set.planes.size(); first += 4) {
            PolygonDirections::PlaneBlock block;
            for (int lane = 0; lane < 4; ++lane) {
                const bool real = first + lane < set.planes.size();
                const PolygonDirections::Plane& plane = set.planes[real ? first + lane : first];
                block.normalX[lane] = real ? plane.normal.x : none;
                block.normalY[lane] = real ? plane.normal.y : none;
                block.normalZ[lane] = real ? plane.normal.z : none;
                block.pointX[lane] = plane.point.x;
                block.pointY[lane] = plane.point.y;
                block.pointZ[lane] = plane.point.z;
            }
            set.planeBlocks.push_back(block);
        }
    }
    // Whether the edge of triangle t lies inside a face: the neighbour
    // across it (the triangle that runs along it the other way) faces the
    // same way. Such an edge (the diagonal that splits a box's side in two)
    // bounds nothing, so it gives no direction two shapes could part across.
    // The two sides of a flat plate face opposite ways: their rims stay.
    bool isFlat(size_t t, const PolygonDirections::Edge& edge, const std::vector<Vector4>& triangleNormals) const {
        for (size_t u = 0; u < triangleCount; ++u) {
            if (u == t) continue;
            const u16* corners = triangles[u].indices;
            for (int k = 0; k < 3; ++k)
                if (corners[k] == edge.to && corners[(k + 1) % 3] == edge.from &&
                    dot(triangleNormals[u], triangleNormals[t]) > 0.9999f)
                    return true;
        }
        return false;
    }
};

}  // namespace

// Found on first use and kept by the geometry. Two threads that find it at
// once both make one; the first kept is the one all use.
const PolygonDirections::Set& PolygonDirections::of(const phTriangleStore& geometry) {
    const Set* kept = geometry.m_directions.load(std::memory_order_acquire);
    if (kept) return *kept;
    auto found = std::make_unique<Set>();
    Finder(geometry).find(*found);
    if (geometry.m_directions.compare_exchange_strong(kept, found.get(), std::memory_order_acq_rel))
        return *found.release();
    return *kept;
}
