// Flattening: cubic curves replaced by line points, subdivided until the
// control points lie within the flatness tolerance of the chord.
#include "renderlib/src/plcore/growlist.h"
#include "renderlib/tool/2d/gstate2d.h"
#include "renderlib/tool/2d/path2d.h"

namespace {

// Seven halvings give at most 2^7 = 128 line points a curve, and bound the recursion even where
// the tolerance is not met.
constexpr i32 CurveDepth = 7;

struct Point {
    f32 x;
    f32 y;
};

Point Mid(Point a, Point b) { return {0.5f * (a.x + b.x), 0.5f * (a.y + b.y)}; }

// q within the tolerance (a squared distance) of the chord p0-p3. A chord of
// no length measures the distance from p0 itself.
bool NearChord(Point p0, Point q, Point p3, f32 tolerance) {
    const f32 qx = q.x - p0.x, qy = q.y - p0.y;
    const f32 cx = p3.x - p0.x, cy = p3.y - p0.y;
    const f32 along = qx * cx + qy * cy;
    const f32 chord2 = cx * cx + cy * cy;
    const f32 q2 = qx * qx + qy * qy;
    if (chord2 == 0.0f) return q2 <= tolerance;
    // The squared distance to the chord's line is q2 - along * along / chord2; multiplying by
    // chord2 saves the division. Chord (10, 0) and q (5, 1) give 2500 >= (26 - tolerance) * 100,
    // true from a tolerance of 1.
    return along * along >= (q2 - tolerance) * chord2;
}

bool Subdivide(Path2d* dst, Point p0, Point c1, Point c2, Point p3, i32 depth, f32 tolerance) {
    // Only the end is appended: p0 is in dst already, as the point before.
    if (depth == 0 || (NearChord(p0, c1, p3, tolerance) && NearChord(p0, c2, p3, tolerance)))
        return Path2dAppendPoint(dst, Path2dPointLine, p3.x, p3.y) != nullptr;
    // De Casteljau's halving: middle lies on the curve and is the end of the first half and the
    // start of the second.
    const Point p01 = Mid(p0, c1), p12 = Mid(c1, c2), p23 = Mid(c2, p3);
    const Point p012 = Mid(p01, p12), p123 = Mid(p12, p23);
    const Point middle = Mid(p012, p123);
    return Subdivide(dst, p0, p01, p012, middle, depth - 1, tolerance) &&
           Subdivide(dst, middle, p123, p23, p3, depth - 1, tolerance);
}

}  // namespace

// dst is cleared before the source points are read, so it must not be src. After a null return dst
// may hold part of the path.
Path2d* Path2dFlattenInto(Path2d* dst, const Path2d* src) {
    if (!dst || !src || !dst->editable) return nullptr;
    const f32 tolerance = Device2dGetFlatness();
    GrowListClear(dst->editable);
    dst->closed = 0;
    dst->flat = 1;
    dst->inset = src->inset;
    const Path2dPoint* points = Path2dGetPoints(src);
    const i32 count = Path2dGetCount(src);
    for (i32 i = 0; i < count; ++i) {
        const Path2dPoint& p = points[i];
        bool appended;
        // A curve is two control points and an end, starting from the point before it; with any of
        // these lacking, the point becomes a line point.
        if (p.type == Path2dPointCurve && i > 0 && i + 2 < count) {
            const Point p0 = {points[i - 1].x, points[i - 1].y};
            appended = Subdivide(dst, p0, {p.x, p.y}, {points[i + 1].x, points[i + 1].y},
                                 {points[i + 2].x, points[i + 2].y}, CurveDepth, tolerance);
            i += 2;
        } else {
            appended = Path2dAppendPoint(dst, p.type == Path2dPointMove ? Path2dPointMove : Path2dPointLine, p.x,
                                         p.y) != nullptr;
        }
        if (!appended) return nullptr;
    }
    if (src->closed && !Path2dCloseSubpath(dst)) return nullptr;
    return dst;
}

Path2d* Path2dFlattenInPlace(Path2d* path) {
    if (!path) return nullptr;
    Path2d* scratch = Path2dScratch();
    // A failure part way returns null with the earlier records already flattened.
    for (Path2d* record = path; record; record = record->next) {
        if (record->flat) continue;
        if (!Path2dFlattenInto(scratch, record) || !Path2dCopy(record, scratch)) return nullptr;
    }
    return path;
}
