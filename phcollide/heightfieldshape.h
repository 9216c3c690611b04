#pragma once
// The shape object behind a heightfield primitive: the engine's shape
// callback that also answers height queries over its extent.
#include <vector>

#include "base/types.h"
#include "phbase/math/vector4.h"
#include "phcollide/aabb.h"
#include "phcollide/shapecallback.h"
#include "phcollide/trianglestore.h"

class HeightfieldShape : public ShapeCallback {
public:
    // The height at (x, z) of the heightfield's frame.
    virtual f32 height(f32 x, f32 z) = 0;
    // The surface point over (x, z) and its unit normal, in the heightfield's
    // frame.
    virtual void heightAndNormal(f32 x, f32 z, Vector4& pointOut, Vector4& normalOut) = 0;
    // For each of count points (heightfield frame) its distance from the
    // surface and the surface normal there; true when a point lies below
    // the surface.
    virtual bool measurePoints(const Vector4* points, u32 count, f32 tolerance, f32* distancesOut,
                               Vector4* normalsOut) = 0;
    // The surface triangles under the box (heightfield frame): their
    // vertices and their vertex index triples.
    virtual void collectTriangles(const Aabb& box, std::vector<Vector4>& verticesOut,
                                  std::vector<IndexTriangle>& trianglesOut) = 0;

    // The heightfield covers [0, extent] of its frame.
    Vector4 extent;
};
