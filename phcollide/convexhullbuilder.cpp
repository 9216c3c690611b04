/*
 * Turns a cloud of points into a closed triangle mesh of its convex hull, thinned of vertices that
 * add little shape. The cloud is checked for extent and flatness, welded, and hulled once; two
 * passes over that first hull then clear flags of vertices lying on nearly flat surface or between
 * others on a line. The vertices still flagged are hulled again for the result. The flag array is
 * the state both passes share, indexed by the first hull's vertices, so they must run on the same
 * hull. A stage that cannot go on ends the build with a null pointer.
 */
#include "phcollide/convexhullbuilder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "phbase/memory/physicsmemory.h"

namespace {

using ConvexHullBuilder::PointList;

// A thousand kilometres from the origin: beyond it, and with non-finite
// coordinates, a cloud is no collision shape, and qhull may not finish with
// the spread of magnitudes.
constexpr f32 kFarthest = 1.0e6f;

// A NaN fails every <=, so it is refused along with the infinities; the reversed test, with > and
// an or, would let it through.
bool isUsable(const Vector4& p) {
    return std::fabs(p.x) <= kFarthest && std::fabs(p.y) <= kFarthest && std::fabs(p.z) <= kFarthest;
}

// A zero vector comes back as zero, so its dot with anything is 0 and no division by zero occurs;
// callers count on that for coincident points and triangles without area.
Vector4 unitOrZero(const Vector4& v) {
    const f32 len = length(v);
    return len != 0.0f ? v * (1.0f / len) : v;
}

// Kept points filed by the cell of side `distance` they lie in, so that a
// weld looks only at the 27 cells around a point.
class WeldGrid {
public:
    explicit WeldGrid(f32 distance) : m_cell(distance), m_distanceSquared(distance * distance) {}

    // kept must be the list whose positions were given to add. Two points closer than one cell
    // side differ by at most one cell on each axis, so the 27 cells suffice. Points exactly the
    // distance apart do not count as near.
    bool hasPointNear(const Vector4& p, const PointList& kept) const {
        const i64 cx = cellOf(p.x), cy = cellOf(p.y), cz = cellOf(p.z);
        for (i64 dx = -1; dx <= 1; ++dx)
            for (i64 dy = -1; dy <= 1; ++dy)
                for (i64 dz = -1; dz <= 1; ++dz) {
                    const auto it = m_cells.find(key(cx + dx, cy + dy, cz + dz));
                    if (it == m_cells.end()) continue;
                    for (size_t index : it->second)
                        if (lengthSquared(kept[index] - p) < m_distanceSquared) return true;
                }
        return false;
    }
    void add(const Vector4& p, size_t index) { m_cells[key(cellOf(p.x), cellOf(p.y), cellOf(p.z))].push_back(index); }

private:
    // Points far out share the outermost cells: the index stays well inside
    // i64, with room for the neighbours on either side.
    i64 cellOf(f32 v) const {
        constexpr f32 kOutermost = 4.0e18f;
        return static_cast<i64>(std::clamp(std::floor(v / m_cell), -kOutermost, kOutermost));
    }
    // Different cells may share a key. That costs only extra candidates, since hasPointNear
    // measures the real distance of each. Negative indices wrap when made unsigned, the same way
    // for filing and for looking up.
    static u64 key(i64 x, i64 y, i64 z) {
        return (static_cast<u64>(x) * 73856093u) ^ (static_cast<u64>(y) * 19349663u) ^ (static_cast<u64>(z) * 83492791u);
    }

    f32 m_cell;
    f32 m_distanceSquared;
    std::unordered_map<u64, std::vector<size_t>> m_cells;
};

// Carries the block's size because the sized release needs it; size and memory class must match
// those of the allocation.
struct GeometryBlockFree {
    size_t size;
    void operator()(f32* block) const { PhysicsMemory::deallocateSized(block, size, MEMCLASS_GEOMETRY); }
};

// The flagged vertices, or every vertex (and false) when fewer than 4 stay.
bool collectFlagged(const phTriangleStore& hull, const std::vector<u8>& flags, PointList& pointsOut) {
    pointsOut.clear();
    for (u32 v = 0; v < hull.getVertexCount(); ++v)
        if (flags[v]) pointsOut.push_back(hull.getVertex(v));
    if (pointsOut.size() >= 4) return true;
    pointsOut.assign(hull.getVertices(), hull.getVertices() + hull.getVertexCount());
    return false;
}

// Fills only an empty array, so flags cleared by an earlier pass survive into the next.
void flagAll(const phTriangleStore& hull, std::vector<u8>& flags) {
    if (flags.empty()) flags.assign(hull.getVertexCount(), 1);
}

}  // namespace

// Reads four floats per point and ignores the fourth. The caller owns the returned store.
phTriangleStore* ConvexHullBuilder::build(const f32* points, u32 count, const ConvexHullSettings& settings,
                                          f32 tolerance) {
    PointList p;
    p.reserve(count);
    for (u32 i = 0; i < count; ++i) {
        p.emplace_back(points[4 * i], points[4 * i + 1], points[4 * i + 2]);
        if (!isUsable(p.back())) return nullptr;
    }
    if (isDegenerate(p, tolerance)) return nullptr;
    weldPoints(p, settings.weldDistance);
    std::unique_ptr<phTriangleStore> hull(makeHullStore(p));
    if (!hull) return nullptr;
    std::vector<u8> flags;
    // Both passes overwrite p, but read only the hull and the flags; p after the second pass holds
    // the vertices that survived both.
    if (!removeFlatVertices(*hull, flags, p, settings.flatnessCosine)) return nullptr;
    if (!removeCollinearVertices(*hull, flags, p, settings.minEdgeLength, settings.lineTolerance)) return nullptr;
    hull.reset();
    return makeHullStore(p);
}

// Looks for a base triangle p0, p1, p2 and then for a point off its plane by more than the
// tolerance. Failing either, the cloud has no volume to build from.
bool ConvexHullBuilder::isDegenerate(const PointList& points, f32 tolerance) {
    if (points.size() < 4) return true;
    const f32 t2 = tolerance * tolerance;
    const Vector4& p0 = points[0];
    const Vector4* p1 = nullptr;
    f32 farthest = t2;
    for (const Vector4& p : points) {
        const f32 d2 = lengthSquared(p - p0);
        if (d2 > farthest) {
            farthest = d2;
            p1 = &p;
        }
    }
    if (!p1) return true;
    const Vector4* p2 = nullptr;
    for (const Vector4& p : points) {
        if (!(lengthSquared(p - p0) > t2 && lengthSquared(p - *p1) > t2)) continue;
        // Seen from p2, the directions to p0 and p1 must not be nearly parallel, or the plane's
        // normal would be unreliable. With p0 at 0 and p1 at 10 on the x axis, (5, 0.5, 0) gives
        // 0.980 and is taken, while (5, 0.3, 0) gives 0.993 and is passed over.
        if (std::fabs(dot(unitOrZero(p - p0), unitOrZero(p - *p1))) < 0.99f) {
            p2 = &p;
            break;
        }
    }
    if (!p2) return true;
    const Vector4 n = unitOrZero(cross(*p2 - p0, *p1 - p0));
    const Vector4 centre = (p0 + *p1 + *p2) * 0.33333334f;
    const f32 plane = dot(n, centre);
    for (const Vector4& p : points) {
        const f32 off = dot(n, p) - plane;
        if (off * off > t2) return false;
    }
    return true;
}

// The first point of a cluster stays, so the result depends on the input order. With distance 1,
// points at 0, 0.6 and 1.2 on a line leave 0 and 1.2: the dropped 0.6 no longer counts against
// 1.2. If fewer than 4 would stay, the list is left unwelded.
void ConvexHullBuilder::weldPoints(PointList& points, f32 distance) {
    if (!(distance > 0.0f)) return;
    PointList kept;
    WeldGrid grid(distance);
    for (const Vector4& p : points) {
        if (grid.hasPointNear(p, kept)) continue;
        grid.add(p, kept.size());
        kept.push_back(p);
    }
    if (kept.size() > 3) points.swap(kept);
}

phTriangleStore* ConvexHullBuilder::makeHullStore(const PointList& points) {
    if (points.size() < 4) return nullptr;
    const u32 n = static_cast<u32>(points.size());
    const size_t bytes = 3u * sizeof(f32) * n;
    std::unique_ptr<f32, GeometryBlockFree> packed(
        static_cast<f32*>(PhysicsMemory::allocate(bytes, MEMCLASS_GEOMETRY)), GeometryBlockFree{bytes});
    for (u32 i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) packed.get()[3 * i + k] = points[i][k];
    std::vector<i32> hullTriangles;
    if (!computeConvexHullTriangles(n, packed.get(), hullTriangles)) return nullptr;

    // Compacted with full-width indices first: only then is each vertex
    // known to fit a 16-bit index.
    std::vector<f32> vertices;
    // Rewrites hullTriangles to index the compacted vertices, which take four floats each.
    if (!compactVertices(points, hullTriangles, vertices)) return nullptr;
    const u32 used = static_cast<u32>(vertices.size() / 4);
    if (used > phTriangleStore::MAX_VERTICES) return nullptr;
    std::vector<IndexTriangle> triangles;
    for (size_t t = 0; t + 2 < hullTriangles.size(); t += 3) {
        // The reverse of the library's order faces outward.
        triangles.push_back({{static_cast<u16>(hullTriangles[t]), static_cast<u16>(hullTriangles[t + 2]),
                              static_cast<u16>(hullTriangles[t + 1])}});
    }
    phTriangleStore* store = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
    if (store->addVertices(vertices.data(), used) < 0 ||
        store->addTriangles(triangles.data(), static_cast<u32>(triangles.size())) < 0) {
        delete store;
        return nullptr;
    }
    return store;
}

// Keeps the points' order. If triangles use points 0, 2, 3 and 4 of five, rename becomes 0, -1, 1,
// 2, 3. All indices are checked before any is rewritten, so a bad one leaves triangles unchanged.
bool ConvexHullBuilder::compactVertices(const PointList& points, std::vector<i32>& triangles,
                                        std::vector<f32>& verticesOut) {
    const u32 n = static_cast<u32>(points.size());
    std::vector<i32> rename(n, -1);
    for (i32 index : triangles) {
        if (index < 0 || static_cast<u32>(index) >= n) return false;
        rename[static_cast<u32>(index)] = 0;
    }
    verticesOut.clear();
    i32 used = 0;
    for (u32 i = 0; i < n; ++i) {
        if (rename[i] < 0) continue;
        rename[i] = used++;
        verticesOut.insert(verticesOut.end(), {points[i].x, points[i].y, points[i].z, 0.0f});
    }
    for (i32& index : triangles) index = rename[static_cast<u32>(index)];
    return true;
}

// A vertex is flat when the normal of every triangle around it lies within the angle of the given
// cosine from their mean. A cube corner with one triangle per face has dots of 0.577 and stays at
// a cosine of 0.99. Normals count equally, whatever the triangle's area.
bool ConvexHullBuilder::removeFlatVertices(const phTriangleStore& hull, std::vector<u8>& flags, PointList& pointsOut,
                                           f32 cosine) {
    flagAll(hull, flags);
    std::vector<std::vector<Vector4>> normals(hull.getVertexCount());
    for (u32 t = 0; t < hull.getTriangleCount(); ++t) {
        const u16* i = hull.getTriangle(t).indices;
        const Vector4 &a = hull.getVertex(i[0]), &b = hull.getVertex(i[1]), &c = hull.getVertex(i[2]);
        const Vector4 normal = unitOrZero(cross(c - b, a - b));
        for (int k = 0; k < 3; ++k) normals[i[k]].push_back(normal);
    }
    for (u32 v = 0; v < hull.getVertexCount(); ++v) {
        // Without normals the test below would find nothing against flatness and clear the vertex.
        if (!flags[v] || normals[v].empty()) continue;
        Vector4 sum;
        for (const Vector4& n : normals[v]) sum += n;
        const Vector4 mean = unitOrZero(sum);
        bool flat = true;
        for (const Vector4& n : normals[v]) flat = flat && dot(n, mean) >= cosine;
        if (flat) flags[v] = 0;
    }
    return collectFlagged(hull, flags, pointsOut);
}

bool ConvexHullBuilder::removeCollinearVertices(const phTriangleStore& hull, std::vector<u8>& flags,
                                                PointList& pointsOut, f32 minLength, f32 lineTolerance) {
    flagAll(hull, flags);
    std::vector<HullEdge> edges;
    std::unordered_set<u32> listed;
    for (u32 t = 0; t < hull.getTriangleCount(); ++t) {
        const u16* i = hull.getTriangle(t).indices;
        for (int k = 0; k < 3; ++k) {
            const u16 a = i[k], b = i[(k + 1) % 3];
            // Neighbouring triangles share an edge, so it is listed once under its sorted indices,
            // with the direction first met kept in reversed. From 7 to 3 gives lower 3, higher 7,
            // reversed 1 and the key 3 x 65536 + 7 = 196615.
            const HullEdge edge{std::min(a, b), std::max(a, b), static_cast<u8>(a > b)};
            if (listed.insert((static_cast<u32>(edge.lower) << 16) | edge.higher).second) edges.push_back(edge);
        }
    }
    struct OnLine {
        u32 vertex;
        f32 t;
    };
    for (const HullEdge& edge : edges) {
        const u16 first = edge.reversed ? edge.higher : edge.lower;
        const u16 second = edge.reversed ? edge.lower : edge.higher;
        const Vector4& a = hull.getVertex(first);
        const Vector4 along = hull.getVertex(second) - a;
        if (!(lengthSquared(along) > minLength * minLength)) continue;
        const Vector4 d = unitOrZero(along);
        std::vector<OnLine> onLine;
        // Tests the endless line through the edge, not just the edge itself, so t may be negative
        // or exceed its length. Vertices cleared for an earlier edge no longer take part, even if
        // they end this one.
        for (u32 v = 0; v < hull.getVertexCount(); ++v) {
            if (!flags[v]) continue;
            const Vector4 offset = hull.getVertex(v) - a;
            const f32 t = dot(offset, d);
            if (length(offset - d * t) < lineTolerance) onLine.push_back({v, t});
        }
        if (onLine.size() <= 2) continue;
        size_t lowest = 0, highest = 0;
        for (size_t k = 1; k < onLine.size(); ++k) {
            if (onLine[k].t < onLine[lowest].t) lowest = k;
            if (onLine[k].t > onLine[highest].t) highest = k;
        }
        // Only the two extremes along the line stay: of vertices at t = 0, 2 and 5, the one at 2
        // is cleared.
        for (size_t k = 0; k < onLine.size(); ++k)
            if (k != lowest && k != highest) flags[onLine[k].vertex] = 0;
    }
    return collectFlagged(hull, flags, pointsOut);
}
