#pragma once
// Sizing of the float vectors that hold system states.
#include "base/types.h"
#include "phbase/container/physicsarray.h"

// Sets the number of floats; new entries are 0.0 and the storage only grows,
// at least doubling, so that growing one body at a time stays linear.
inline void resizeFloats(PhysicsArray<f32>& v, i32 count) {
    if (count < 0) count = 0;
    const u32 wanted = static_cast<u32>(count);
    if (wanted > v.getCapacity()) v.reserve(wanted > 2 * v.getCapacity() ? wanted : 2 * v.getCapacity());
    while (v.getSize() > count) v.popBack();
    while (v.getSize() < count) v.pushBack(0.0f);
}
