/*
 * Builds a box by collapsing it onto the first point and widening it for each further one.
 */
#include "renderlib/src/plcore/bbox.h"

BBox* BBoxInitialize(BBox* box, const Vector3* point) {
    box->sup = *point;
    box->inf = *point;
    return box;
}

// The box must already hold valid corners, from BBoxInitialize for instance, because each
// coordinate is compared with the present ones.
BBox* BBoxAddPoint(BBox* box, const Vector3* point) {
    if (point->x < box->inf.x) box->inf.x = point->x;
    if (point->y < box->inf.y) box->inf.y = point->y;
    if (point->z < box->inf.z) box->inf.z = point->z;
    if (point->x > box->sup.x) box->sup.x = point->x;
    if (point->y > box->sup.y) box->sup.y = point->y;
    if (point->z > box->sup.z) box->sup.z = point->z;
    return box;
}

BBox* BBoxCalculate(BBox* box, const Vector3* points, i32 count) {
    if (count < 1) return nullptr;
    BBoxInitialize(box, &points[0]);
    for (i32 i = 1; i < count; ++i) BBoxAddPoint(box, &points[i]);
    return box;
}
