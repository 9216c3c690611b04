/*
 * Tests a line segment and a sphere against a triangle. The segment test solves for the hit point
 * within the triangle and along the segment; the sphere test moves the triangle to the sphere's
 * centre and looks for a plane that separates them, cheapest checks first. Both give 1 for a hit
 * and write a distance.
 */
#include "renderlib/tool/intsec/intsec.h"

#include <cmath>

namespace {

constexpr f32 DeterminantEpsilon = 1e-8f;
constexpr f32 EdgeTolerance = 1e-5f;

Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
f32 Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector3 Scale(const Vector3& a, f32 s) { return {a.x * s, a.y * s, a.z * s}; }

// The whole triangle beyond the radius along one axis.
bool Separated(f32 a, f32 b, f32 c, f32 radius) {
    return (a >= radius && b >= radius && c >= radius) || (a < -radius && b < -radius && c < -radius);
}

}  // namespace

i32 IntersectionLineTriangle(const Vector3& start, const Vector3& delta, const Vector3& v0, const Vector3& v1,
                             const Vector3& v2, f32* distance) {
    const Vector3 e1 = Sub(v1, v0);
    const Vector3 e2 = Sub(v2, v0);
    const Vector3 pvec = Cross(delta, e2);
    const f32 det = Dot(e1, pvec);
    // One-sided: a triangle seen from behind or edge-on has no positive determinant. The negated
    // test also rejects NaN.
    if (!(det > DeterminantEpsilon)) return 0;
    // u, v and along stay multiplied by det, so the tolerance is scaled too, and only a hit costs
    // a division.
    const f32 tolerance = -EdgeTolerance * det;
    const Vector3 p = Sub(start, v0);
    const f32 u = Dot(p, pvec);
    if (u < tolerance || u > det - tolerance) return 0;
    const Vector3 qvec = Cross(p, e1);
    const f32 v = Dot(delta, qvec);
    if (v < tolerance || u + v > det - tolerance) return 0;
    const f32 along = Dot(e2, qvec);
    // The segment ends at start + delta, so distance is a fraction of delta, about 0 to 1.
    if (along < tolerance || along > det - tolerance) return 0;
    *distance = along / det;
    return 1;
}

i32 IntersectionSphereTriangle(const Vector3& centre, f32 radius, const Vector3& v0, const Vector3& v1,
                               const Vector3& v2, f32* distance) {
    const Vector3 t[3] = {Sub(v0, centre), Sub(v1, centre), Sub(v2, centre)};
    if (Separated(t[0].x, t[1].x, t[2].x, radius) || Separated(t[0].y, t[1].y, t[2].y, radius) ||
        Separated(t[0].z, t[1].z, t[2].z, radius))
        return 0;
    Vector3 n = Cross(Sub(t[1], t[0]), Sub(t[2], t[0]));
    const f32 lengthSquared = Dot(n, n);
    // A triangle without area has no normal to scale.
    if (!(lengthSquared > 0.0f)) return 0;
    n = Scale(n, 1.0f / std::sqrt(lengthSquared));
    const f32 planeDistance = Dot(n, t[0]);
    // Past this, distance lies in -1 to 1, positive with the centre on the normal's side: 1 in
    // front at radius 2 gives 0.5. It is written even if a later test returns 0.
    if (planeDistance < -radius || planeDistance > radius) return 0;
    *distance = -planeDistance / radius;
    const f32 radiusSquared = radius * radius;
    int nearest = 0;
    for (int i = 0; i < 3; ++i) {
        if (Dot(t[i], t[i]) <= radiusSquared) return 1;
        if (Dot(t[i], t[i]) < Dot(t[nearest], t[nearest])) nearest = i;
    }
    // Both other corners beyond the nearest one, seen from the centre.
    const Vector3& w = t[nearest];
    const f32 ww = Dot(w, w);
    // The nearest corner is outside the sphere here, so the plane through it, square to w,
    // separates the two.
    if (ww < Dot(w, t[(nearest + 1) % 3]) && ww < Dot(w, t[(nearest + 2) % 3])) return 0;
    for (int i = 0; i < 3; ++i) {
        const Vector3& p = t[i];
        const Vector3& q = t[(i + 1) % 3];
        const Vector3& o = t[(i + 2) % 3];
        const Vector3 edge = Sub(q, p);
        const f32 edgeSquared = Dot(edge, edge);
        if (!(edgeSquared > 0.0f)) continue;
        // The point of the edge's line closest to the centre. If it is outside the sphere and the
        // third corner lies beyond it, the plane through the edge separates them.
        const Vector3 x = Sub(p, Scale(edge, Dot(edge, p) / edgeSquared));
        const f32 xx = Dot(x, x);
        if (xx > radiusSquared && xx < Dot(x, o)) return 0;
    }
    return 1;
}
