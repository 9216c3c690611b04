#include "phcollide/polygondirections.h"

#include <cmath>
#include <limits>
#include <unordered_map>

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

// A geometry's set with the revision of the geometry it was found for, and
// copies of its corners and triangles to find it from: a geometry that
// changes, or another one made at the same address, has another revision.
struct Entry {
    const phTriangleStore* geometry = nullptr;
    u64 revision = 0;
    std::vector<Vector4> vertices;
    std::vector<IndexTriangle> triangles;
    PolygonDirections::Set set;

    bool holds(const phTriangleStore& g) const { return geometry == &g && revision == g.getRevision(); }
    void find(const phTriangleStore& g) {
        geometry = &g;
        revision = g.getRevision();
        vertices.assign(g.getVertices(), g.getVertices() + g.getVertexCount());
        triangles.assign(g.getTriangles(), g.getTriangles() + g.getTriangleCount());
        set.faces.clear();
        set.edges.clear();
        set.planes.clear();
        set.planeBlocks.clear();
        if (vertices.empty()) return;
        // Zero for a triangle naming a corner the geometry lacks.
        std::vector<Vector4> triangleNormals(triangles.size());
        for (size_t t = 0; t < triangles.size(); ++t) {
            const IndexTriangle& tri = triangles[t];
            if (!namesCorners(tri)) continue;
            const Vector4& p0 = vertices[tri.indices[0]];
            triangleNormals[t] = normalisedOrZero(cross(vertices[tri.indices[1]] - p0, vertices[tri.indices[2]] - p0));
        }
        std::vector<Vector4> normals, edges;
        for (size_t t = 0; t < triangles.size(); ++t) {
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
        findPlanes(triangleNormals);
    }
    bool namesCorners(const IndexTriangle& tri) const {
        return tri.indices[0] < vertices.size() && tri.indices[1] < vertices.size() && tri.indices[2] < vertices.size();
    }
    // Each triangle's normal, turned away from the mean of the corners;
    // degenerate triangles (no unit normal) give no plane.
    void findPlanes(const std::vector<Vector4>& triangleNormals) {
        Vector4 centre;
        for (const Vector4& v : vertices) centre += v;
        centre = centre * (1.0f / static_cast<f32>(vertices.size()));
        for (size_t t = 0; t < triangles.size(); ++t) {
            const Vector4& n = triangleNormals[t];
            if (!(lengthSquared(n) > 0.5f)) continue;
            const Vector4& a = vertices[triangles[t].indices[0]];
            set.planes.push_back({dot(n, centre - a) > 0.0f ? -n : n, a});
        }
        blockPlanes();
    }
    void blockPlanes() {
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
        for (size_t u = 0; u < triangles.size(); ++u) {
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

// Every geometry measured lately; emptied when it grows past kMostEntries,
// so that geometries made and dropped all game long do not pile up here.
constexpr size_t kMostEntries = 4096;
thread_local std::unordered_map<const phTriangleStore*, Entry> t_entries;

}  // namespace

const PolygonDirections::Set& PolygonDirections::of(const phTriangleStore& geometry) {
    if (t_entries.size() >= kMostEntries && !t_entries.count(&geometry)) t_entries.clear();
    Entry& entry = t_entries[&geometry];
    if (!entry.holds(geometry)) entry.find(geometry);
    return entry.set;
}
