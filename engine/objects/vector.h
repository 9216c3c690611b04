#pragma once
// Three-float vectors; y points up and headings are measured in the x-z
// plane. Out arguments may alias the inputs.
#include "base/types.h"

struct Vector3d {
    f32 x, y, z;
};

// Three independent Math_RandomSigned components, x first.
Vector3d* Vector3d_Random(Vector3d* out);

Vector3d* Vector3d_Add(Vector3d* out, const Vector3d* a, const Vector3d* b);
Vector3d* Vector3d_Sub(Vector3d* out, const Vector3d* a, const Vector3d* b);
Vector3d* Vector3d_Scale(Vector3d* out, const Vector3d* v, f32 s);
f32 Vector3d_Dot(const Vector3d* a, const Vector3d* b);
Vector3d* Vector3d_Cross(Vector3d* out, const Vector3d* a, const Vector3d* b);
Vector3d* Vector3d_Lerp(Vector3d* out, const Vector3d* a, const Vector3d* b, f32 t);
f32 Vector3d_LengthSquared(const Vector3d* v);
f32 Vector3d_Length(const Vector3d* v);
f32 Vector3d_DistanceSquared(const Vector3d* a, const Vector3d* b);
f32 Vector3d_Distance(const Vector3d* a, const Vector3d* b);
// Unit length in place; a zero vector stays zero.
Vector3d* Vector3d_Normalize(Vector3d* v);
// Normalised (b - a) x (c - b).
Vector3d* Vector3d_TriangleNormal(Vector3d* out, const Vector3d* a, const Vector3d* b, const Vector3d* c);
// v rotated about the axis by the angle (radians), as a row vector.
Vector3d* Vector3d_RotateAxisAngle(Vector3d* out, const Vector3d* v, const Vector3d* axis, f32 angle);

// Distance from p to the segment a-b; out (may be null) receives the
// nearest point of the segment.
f32 Vector3d_ClosestPointOnSegment(const Vector3d* p, const Vector3d* a, const Vector3d* b, Vector3d* out);
// No step of the game uses it; kept with the vector helpers, tests check it.
f32 Vector3d_DistanceToSegment(const Vector3d* p, const Vector3d* a, const Vector3d* b);
// t of the point q + t d nearest to p; -1.0 when d is zero.
f32 Vector3d_ClosestLineParam(const Vector3d* p, const Vector3d* q, const Vector3d* d);

// Angle of (x, z) in [0, 2 pi), from +z toward +x.
f32 Vector3d_Heading(const Vector3d* v);
// For a unit vector, the angle between it and +y.
f32 Vector3d_AngleFromUp(const Vector3d* v);
