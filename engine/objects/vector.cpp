/*
 * Does vector arithmetic on plain structs and keeps no state between calls. Functions that build a
 * vector write it through a pointer and return that pointer, so calls can nest:
 * Vector3d_TriangleNormal feeds its cross product straight into the normalisation. The segment,
 * line and angle functions return a float instead.
 */
#include "engine/objects/vector.h"

#include <cmath>

#include "engine/objects/matrix.h"
#include "engine/objects/scalar.h"

namespace {
constexpr f32 kPi = 3.14159265f;
}

Vector3d* Vector3d_Random(Vector3d* out) {
    out->x = Math_RandomSigned();
    out->y = Math_RandomSigned();
    out->z = Math_RandomSigned();
    return out;
}

Vector3d* Vector3d_Add(Vector3d* out, const Vector3d* a, const Vector3d* b) {
    *out = {a->x + b->x, a->y + b->y, a->z + b->z};
    return out;
}

Vector3d* Vector3d_Sub(Vector3d* out, const Vector3d* a, const Vector3d* b) {
    *out = {a->x - b->x, a->y - b->y, a->z - b->z};
    return out;
}

Vector3d* Vector3d_Scale(Vector3d* out, const Vector3d* v, f32 s) {
    *out = {v->x * s, v->y * s, v->z * s};
    return out;
}

f32 Vector3d_Dot(const Vector3d* a, const Vector3d* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// All three components are computed before *out is written, so out may be a or b.
Vector3d* Vector3d_Cross(Vector3d* out, const Vector3d* a, const Vector3d* b) {
    *out = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    return out;
}

Vector3d* Vector3d_Lerp(Vector3d* out, const Vector3d* a, const Vector3d* b, f32 t) {
    *out = {a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t, a->z + (b->z - a->z) * t};
    return out;
}

f32 Vector3d_LengthSquared(const Vector3d* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

f32 Vector3d_Length(const Vector3d* v) { return std::sqrt(Vector3d_LengthSquared(v)); }

f32 Vector3d_DistanceSquared(const Vector3d* a, const Vector3d* b) {
    Vector3d d;
    return Vector3d_LengthSquared(Vector3d_Sub(&d, a, b));
}

f32 Vector3d_Distance(const Vector3d* a, const Vector3d* b) { return std::sqrt(Vector3d_DistanceSquared(a, b)); }

Vector3d* Vector3d_Normalize(Vector3d* v) {
    f32 len = Vector3d_Length(v);
    if (len > 0.0f) Vector3d_Scale(v, v, 1.0f / len);
    return v;
}

// Corners (0,0,0), (1,0,0), (0,0,1) give edges (1,0,0) and (-1,0,1) and the normal (0,-1,0);
// swapping two corners flips it. A zero cross product comes back as a zero vector.
Vector3d* Vector3d_TriangleNormal(Vector3d* out, const Vector3d* a, const Vector3d* b, const Vector3d* c) {
    Vector3d ab, bc;
    Vector3d_Sub(&ab, b, a);
    Vector3d_Sub(&bc, c, b);
    return Vector3d_Normalize(Vector3d_Cross(out, &ab, &bc));
}

Vector3d* Vector3d_RotateAxisAngle(Vector3d* out, const Vector3d* v, const Vector3d* axis, f32 angle) {
    Matrix4 r;
    Matrix4_FromAxisAngle(&r, axis, angle, nullptr);
    Vector3d p = *v;
    *out = {p.x * r.m[0][0] + p.y * r.m[1][0] + p.z * r.m[2][0], p.x * r.m[0][1] + p.y * r.m[1][1] + p.z * r.m[2][1],
            p.x * r.m[0][2] + p.y * r.m[1][2] + p.z * r.m[2][2]};
    return out;
}

// The perpendicular distance is |w - d t| rather than t tan(acos(...)),
// which is exact near right angles; a point on a or a zero-length segment
// has no direction to divide by.
f32 Vector3d_ClosestPointOnSegment(const Vector3d* p, const Vector3d* a, const Vector3d* b, Vector3d* out) {
    Vector3d d, w;
    Vector3d_Sub(&d, b, a);
    Vector3d_Sub(&w, p, a);
    f32 len = Vector3d_Length(&d);
    f32 dist = Vector3d_Length(&w);
    Vector3d nearest = *a;
    f32 result;
    if (len == 0.0f || dist == 0.0f) {
        result = dist;
    } else {
        // t is a length along the segment, not a fraction, hence the comparison with len and the
        // division by it below. With a = (0,0,0), b = (10,0,0), p = (3,4,0), t is 3 and the result
        // is 4.
        f32 t = Vector3d_Dot(&w, &d) / len;
        if (t <= 0.0f) {
            result = dist;
        } else if (t >= len) {
            nearest = *b;
            result = Vector3d_Distance(b, p);
        } else {
            Vector3d along;
            Vector3d_Scale(&along, &d, t / len);
            Vector3d_Add(&nearest, a, &along);
            result = Vector3d_Distance(&nearest, p);
        }
    }
    // Written last, since out may be p, a or b.
    if (out) *out = nearest;
    return result;
}

f32 Vector3d_DistanceToSegment(const Vector3d* p, const Vector3d* a, const Vector3d* b) {
    return Vector3d_ClosestPointOnSegment(p, a, b, nullptr);
}

f32 Vector3d_ClosestLineParam(const Vector3d* p, const Vector3d* q, const Vector3d* d) {
    f32 dd = Vector3d_Dot(d, d);
    if (dd == 0.0f) return -1.0f;
    Vector3d qp;
    Vector3d_Sub(&qp, q, p);
    // Not clamped, so it is negative for a point behind q. With p = (3,4,0), q at the origin and d
    // = (2,0,0) it is 6 / 4 = 1.5.
    return -Vector3d_Dot(&qp, d) / dd;
}

f32 Vector3d_Heading(const Vector3d* v) {
    f32 x = v->x, z = v->z;
    // Handled first because x is the divisor below; a zero vector gets heading 0.
    if (x == 0.0f) return z >= 0.0f ? 0.0f : kPi;
    if (z == 0.0f) return x > 0.0f ? kPi / 2 : 3 * kPi / 2;
    if (x > 0.0f) return kPi / 2 - std::atan(z / x);
    // x = -1, z = 1 gives 3 pi / 2 + atan(1) = 7 pi / 4.
    return 3 * kPi / 2 + std::atan(-z / x);
}

f32 Vector3d_AngleFromUp(const Vector3d* v) {
    if (v->y >= 1.0f) return 0.0f;
    if (v->y <= -1.0f) return kPi;
    // Equals acos(y): y = 0.5 gives -pi / 6 + pi / 2 = pi / 3. The tests above keep a y rounded
    // past 1 out of asin, which would return NaN.
    return std::asin(-v->y) + kPi / 2;
}
