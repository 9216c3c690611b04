#pragma once
// Helpers the contact cores share to check and write their results.
#include "phbase/math/transformlanes.h"
#include "phbase/math/vector4.h"
#include "phcollide/contactpoint.h"

namespace ContactFill {

// Whether x, y and z are all finite.
inline bool isFinite(const Vector4& v) { return allFinite(lanesOf(v)); }

// v over its length; v itself at length 0.
inline Vector4 normalisedOrZero(const Vector4& v) {
    const f32 len = length(v);
    return len != 0.0f ? v * (1.0f / len) : v;
}

// Writes a measured contact (valid) and returns its distance.
inline f32 write(ContactPoint& out, const Vector4& normal, const Vector4& position, const Vector4& pointA,
                 const Vector4& pointB, f32 distance) {
    out.normal.set(normal.x, normal.y, normal.z);
    out.position.set(position.x, position.y, position.z);
    out.pointA.set(pointA.x, pointA.y, pointA.z);
    out.pointB.set(pointB.x, pointB.y, pointB.z);
    out.valid = 1;
    out.distance = distance;
    return distance;
}

}  // namespace ContactFill
