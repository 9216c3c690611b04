#pragma once
// The shape object behind a heightfield primitive: the engine's shape
// callback that also answers height queries over its extent.
#include "base/types.h"
#include "phbase/math/vector4.h"
#include "phcollide/shapecallback.h"

class HeightfieldShape : public ShapeCallback {
public:
    // The height at (x, z) of the heightfield's frame.
    virtual f32 height(f32 x, f32 z) = 0;
    // The surface point over (x, z) and its unit normal, in the heightfield's
    // frame.
    virtual void heightAndNormal(f32 x, f32 z, Vector4& pointOut, Vector4& normalOut) = 0;

    // The heightfield covers [0, extent] of its frame.
    Vector4 extent;
};
