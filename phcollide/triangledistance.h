#pragma once
// Closest points between a point and a triangle and between two triangles,
// with the triangle feature the closest point lies on.
#include "base/types.h"
#include "phbase/math/vector4.h"

// Feature codes: kind in bits 0-1 (0 vertex, 1 edge, 2 face), the first
// triangle-vertex slot in bits 2-3, the second (edges only) in bits 4-5.
enum TriangleFeature : u8 {
    FEATURE_VERTEX0 = 0x00,
    FEATURE_VERTEX1 = 0x04,
    FEATURE_VERTEX2 = 0x08,
    FEATURE_EDGE01 = 0x11,
    FEATURE_EDGE12 = 0x25,
    FEATURE_EDGE20 = 0x09,
    FEATURE_KIND_MASK = 0x03,
    FEATURE_KIND_VERTEX = 0,
    FEATURE_KIND_EDGE = 1,
    FEATURE_KIND_FACE = 2,
};

namespace TriangleDistance {

// Distance from point to the triangle (three corner points). closestOut gets
// the nearest point found and featureOut its feature; a face code is the
// caller's value with the kind bits set to face.
f32 pointTriangle(const Vector4& point, const Vector4 triangle[3], Vector4& closestOut, u8& featureOut);

// Distance between the triangles, 0 when they intersect; the closest points
// on each.
f32 triangleTriangle(const Vector4 triA[3], const Vector4 triB[3], Vector4& pointOnAOut, Vector4& pointOnBOut);

}  // namespace TriangleDistance
