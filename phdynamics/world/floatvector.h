#pragma once
// Sizing of the float vectors that hold system states.
#include "base/types.h"
#include "phbase/container/physicsarray.h"

// Sets the number of floats; new entries are 0.0 and the storage only grows.
inline void resizeFloats(PhysicsArray<f32>& v, i32 count) {
    if (count < 0) count = 0;
    v.reserve(static_cast<u32>(count));
    while (v.getSize() > count) v.popBack();
    while (v.getSize() < count) v.pushBack(0.0f);
}
