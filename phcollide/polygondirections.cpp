#include "phcollide/polygondirections.h"

#include <cmath>
#include <cstring>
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

// A geometry's set with copies of the corners and triangles it was found
// for: a geometry that changes, or another one made at the same address,
// does not match them.
struct Entry {
    const phTriangleStore* geometry = nullptr;
    std::vector<Vector4> vertices;
    std::vector<IndexTriangle> triangles;
    PolygonDirections::Set set;

    bool holds(const phTriangleStore& g) const {
        return geometry == &g && vertices.size() == g.getVertexCount() && triangles.size() == g.getTriangleCount() &&
               std::memcmp(vertices.data(), g.getVertices(), vertices.size() * sizeof(Vector4)) == 0 &&
               std::memcmp(triangles.data(), g.getTriangles(), triangles.size() * sizeof(IndexTriangle)) == 0;
    }
    void find(const phTriangleStore& g) {
        geometry = &g;
        vertices.assign(g.getVertices(), g.getVertices() + g.getVertexCount());
        triangles.assign(g.getTriangles(), g.getTriangles() + g.getTriangleCount());
        set.faces.clear();
        set.edges.clear();
        std::vector<Vector4> normals, edges;
        const size_t count = vertices.size();
        for (const IndexTriangle& tri : triangles) {
            if (tri.indices[0] >= count || tri.indices[1] >= count || tri.indices[2] >= count) continue;
            const Vector4& p0 = vertices[tri.indices[0]];
            if (addDirection(normals, normalisedOrZero(cross(vertices[tri.indices[1]] - p0, vertices[tri.indices[2]] - p0))))
                set.faces.push_back(tri);
            for (int k = 0; k < 3; ++k) {
                const PolygonDirections::Edge edge{tri.indices[k], tri.indices[(k + 1) % 3]};
                if (addDirection(edges, normalisedOrZero(vertices[edge.to] - vertices[edge.from])))
                    set.edges.push_back(edge);
            }
        }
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
