#pragma once
// Axis-aligned bounding boxes, and bounding spheres.
#include "base/types.h"
#include "renderlib/src/plcore/vector.h"

struct BBox {
    Vector3 sup;  // maximum corner
    Vector3 inf;  // minimum corner
};

struct Sphere {
    Vector3 center;
    f32 radius;
};

// The box around count points; null (box unchanged) when count is below 1.
BBox* BBoxCalculate(BBox* box, const Vector3* points, i32 count);
BBox* BBoxInitialize(BBox* box, const Vector3* point);
// Grows the box to contain the point.
BBox* BBoxAddPoint(BBox* box, const Vector3* point);
