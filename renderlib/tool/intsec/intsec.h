#pragma once
// Intersection tests of lines and spheres with triangles, as the collision
// plug-in runs them over a geometry's triangles.
#include "base/types.h"
#include "renderlib/src/plcore/vector.h"

// 1 when the line crosses the front of the triangle (v0, v1, v2 counter-
// clockwise as seen from the side the line comes from) within a small
// tolerance; *distance is then 0 at the start, 1 at the end. Lines parallel
// to the triangle or meeting its back miss.
i32 IntersectionLineTriangle(const Vector3& start, const Vector3& delta, const Vector3& v0, const Vector3& v1,
                             const Vector3& v2, f32* distance);

// 1 when the sphere touches the triangle; *distance is then the signed
// distance of the triangle's plane from the centre over the radius, negated
// (-1 to 1).
i32 IntersectionSphereTriangle(const Vector3& centre, f32 radius, const Vector3& v0, const Vector3& v1,
                               const Vector3& v2, f32* distance);
