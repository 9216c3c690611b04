// Face normals and smoothed corner normals.
#include <cmath>
#include <initializer_list>

#include "engine/assets/lwobject_internal.h"
#include "engine/objects/vector.h"

namespace {

// Computes a face normal for each polygon from its first three corners, then a normal for each
// corner that blends the faces around its point which are smooth with it. LwoObject_ComputeNormals
// works in a fixed order: face normals, the polygons at each point, the polygon across each edge,
// and last the walk around each corner, which needs the earlier results. The scratch arrays are
// shared through Work and freed when the function returns.
constexpr f32 kDefaultSmoothCos = 0.99999f;

struct Work {
    u32* pointStart = nullptr;  // per point: first entry in pointPolygons (count + 1 entries)
    u32* pointPolygons = nullptr;
    i32* neighbour = nullptr;   // per corner: polygon across the edge to the next corner, -1 none
    u32* visited = nullptr;     // per polygon: the last corner (+1) whose walk reached it
    // A polygon is marked in visited before it is pushed, so it enters at most once per walk and
    // polygonCount entries are enough.
    u32* stack = nullptr;

    ~Work() {
        for (void* block : {static_cast<void*>(pointStart), static_cast<void*>(pointPolygons),
                            static_cast<void*>(neighbour), static_cast<void*>(visited), static_cast<void*>(stack)})
            Mem_FreeAligned(block);
    }
};

Vector3d PointAt(const LwoObject* o, u32 point) {
    const f32* p = o->points + u64{point} * 3;
    return Vector3d{p[0], p[1], p[2]};
}

Vector3d FaceNormal(const LwoPolygon& p) { return Vector3d{p.normal[0], p.normal[1], p.normal[2]}; }

u32 CornerPoint(const LwoObject* o, const LwoPolygon& p, u32 corner) { return o->indices[p.firstIndex + corner]; }

// Position of the point among the polygon's corners, or cornerCount.
u32 CornerOf(const LwoObject* o, const LwoPolygon& p, u32 point) {
    u32 k = 0;
    while (k < p.cornerCount && CornerPoint(o, p, k) != point) ++k;
    return k;
}

// Checks both corners beside a, since a neighbour wound the same way runs along the shared edge in
// the opposite direction.
bool HasEdge(const LwoObject* o, const LwoPolygon& p, u32 a, u32 b) {
    const u32 n = p.cornerCount;
    for (u32 k = 0; k < n; ++k) {
        if (CornerPoint(o, p, k) != a) continue;
        if (CornerPoint(o, p, (k + 1) % n) == b || CornerPoint(o, p, (k + n - 1) % n) == b) return true;
    }
    return false;
}

// Groups polygon numbers by point with a counting sort. For indices 0 1 2 and 0 2 3 the starts
// become 0, 2, 3, 5, 6, so the polygons at point 2 are entries 3 and 4.
bool BuildPointLists(const LwoObject* o, Work& w) {
    if (!Lwo_Resize(w.pointStart, u64{o->pointCount} + 1) || !Lwo_Resize(w.pointPolygons, o->indexCount))
        return false;
    // Counting one entry up lets the running sum leave each point's start in its own entry; this
    // needs zeroed storage from Lwo_Resize and indices below pointCount.
    for (u32 i = 0; i < o->indexCount; ++i) ++w.pointStart[o->indices[i] + 1];
    for (u32 p = 0; p < o->pointCount; ++p) w.pointStart[p + 1] += w.pointStart[p];
    u32* fill = nullptr;
    if (!Lwo_Resize(fill, o->pointCount)) return false;
    for (u32 p = 0; p < o->polygonCount; ++p) {
        const LwoPolygon& polygon = o->polygons[p];
        for (u32 k = 0; k < polygon.cornerCount; ++k) {
            const u32 point = CornerPoint(o, polygon, k);
            w.pointPolygons[w.pointStart[point] + fill[point]++] = p;
        }
    }
    Mem_FreeAligned(fill);
    return true;
}

void FindNeighbours(const LwoObject* o, Work& w) {
    for (u32 p = 0; p < o->polygonCount; ++p) {
        const LwoPolygon& polygon = o->polygons[p];
        for (u32 k = 0; k < polygon.cornerCount; ++k) {
            const u32 a = CornerPoint(o, polygon, k);
            const u32 b = CornerPoint(o, polygon, (k + 1) % polygon.cornerCount);
            i32 found = -1;
            // A polygon sharing the edge must contain a, so the list at a is enough. If several
            // share it, the first one listed is taken.
            for (u32 i = w.pointStart[a]; i < w.pointStart[a + 1] && found < 0; ++i) {
                const u32 q = w.pointPolygons[i];
                if (q != p && HasEdge(o, o->polygons[q], a, b)) found = static_cast<i32>(q);
            }
            w.neighbour[polygon.firstIndex + k] = found;
        }
    }
}

// The angle between the two edges of the polygon that meet at its corner k.
f32 CornerAngle(const LwoObject* o, const LwoPolygon& p, u32 k) {
    const u32 n = p.cornerCount;
    const Vector3d at = PointAt(o, CornerPoint(o, p, k));
    const Vector3d previous = PointAt(o, CornerPoint(o, p, (k + n - 1) % n));
    const Vector3d next = PointAt(o, CornerPoint(o, p, (k + 1) % n));
    Vector3d e1, e2;
    Vector3d_Sub(&e1, &previous, &at);
    Vector3d_Sub(&e2, &next, &at);
    const f32 lengths = Vector3d_Length(&e1) * Vector3d_Length(&e2);
    // An edge of no length forms no angle, so the corner gets weight 0; the negated test also
    // catches NaN.
    if (!(lengths > 0.0f)) return 0.0f;
    const f32 c = Vector3d_Dot(&e1, &e2) / lengths;
    return std::acos(c < -1.0f ? -1.0f : c > 1.0f ? 1.0f : c);
}

// Walks from the corner's polygon across the edges at its point to the
// polygons smooth with it, summing their normals weighted by corner angle.
Vector3d SmoothCorner(const LwoObject* o, Work& w, u32 start, u32 point, u32 stamp) {
    const LwoPolygon& own = o->polygons[start];
    const Vector3d ownNormal = FaceNormal(own);
    const f32 smoothCos = own.surface < o->surfaceCount ? o->surfaces[own.surface].smoothCos : kDefaultSmoothCos;
    Vector3d sum{0.0f, 0.0f, 0.0f};
    u32 depth = 0;
    w.stack[depth++] = start;
    w.visited[start] = stamp;
    while (depth > 0) {
        const LwoPolygon& q = o->polygons[w.stack[--depth]];
        const u32 k = CornerOf(o, q, point);
        if (k == q.cornerCount) continue;
        const Vector3d normal = FaceNormal(q);
        Vector3d weighted;
        // Weighting by angle keeps the result independent of how a flat face is cut: two 45 degree
        // corners add as much as one of 90.
        Vector3d_Scale(&weighted, &normal, CornerAngle(o, q, k));
        Vector3d_Add(&sum, &sum, &weighted);
        const u32 n = q.cornerCount;
        // Entry k is the edge to the next corner, the entry before it the edge from the previous
        // one; for k = 0 and n = 4 these are entries 0 and 3.
        for (const u32 edge : {q.firstIndex + (k + n - 1) % n, q.firstIndex + k}) {
            const i32 next = w.neighbour[edge];
            if (next < 0 || w.visited[next] == stamp) continue;
            const Vector3d nextNormal = FaceNormal(o->polygons[next]);
            // Measured against the starting face, not the last one walked, so a gentle curve
            // cannot drift past the limit. A refused face also blocks the way through it.
            if (!(Vector3d_Dot(&nextNormal, &ownNormal) > smoothCos)) continue;
            w.visited[next] = stamp;
            w.stack[depth++] = static_cast<u32>(next);
        }
    }
    // Opposing or degenerate faces can sum to zero, which has no direction to normalise; the zero
    // vector is then returned.
    if (sum.x != 0.0f || sum.y != 0.0f || sum.z != 0.0f) Vector3d_Normalize(&sum);
    return sum;
}

}  // namespace

void LwoObject_ComputeNormals(LwoObject* o) {
    if (!o) return;
    for (u32 p = 0; p < o->polygonCount; ++p) {
        LwoPolygon& polygon = o->polygons[p];
        Vector3d normal{0.0f, 0.0f, 0.0f};
        if (polygon.cornerCount >= 3) {
            const Vector3d a = PointAt(o, CornerPoint(o, polygon, 0));
            const Vector3d b = PointAt(o, CornerPoint(o, polygon, 1));
            const Vector3d c = PointAt(o, CornerPoint(o, polygon, 2));
            Vector3d_TriangleNormal(&normal, &a, &b, &c);
        }
        polygon.normal[0] = normal.x;
        polygon.normal[1] = normal.y;
        polygon.normal[2] = normal.z;
    }

    Work w;
    if (!Lwo_Resize(o->cornerNormals, u64{o->indexCount} * 3) || !BuildPointLists(o, w) ||
        !Lwo_Resize(w.neighbour, o->indexCount) || !Lwo_Resize(w.visited, o->polygonCount) ||
        !Lwo_Resize(w.stack, o->polygonCount))
        return;
    FindNeighbours(o, w);
    // Raised before each walk, so it starts at 1 and differs from the zeroes in visited; a new
    // number per corner saves clearing the array.
    u32 stamp = 0;
    for (u32 p = 0; p < o->polygonCount; ++p) {
        const LwoPolygon& polygon = o->polygons[p];
        for (u32 k = 0; k < polygon.cornerCount; ++k) {
            const Vector3d n = SmoothCorner(o, w, p, CornerPoint(o, polygon, k), ++stamp);
            f32* out = o->cornerNormals + u64{polygon.firstIndex + k} * 3;
            out[0] = n.x;
            out[1] = n.y;
            out[2] = n.z;
        }
    }
}
