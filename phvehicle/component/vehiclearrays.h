#pragma once
// Per-wheel and per-gear arrays of the vehicle kit.
#include "phbase/container/physicsarray.h"

// count copies of value (none for a count below 1).
template <class T>
void fillArray(PhysicsArray<T>& array, i32 count, const T& value) {
    array.clear();
    if (count < 1) return;
    array.reserve(static_cast<u32>(count));
    for (i32 i = 0; i < count; ++i) array.pushBack(value);
}

// A copy of source.
template <class T>
void copyArray(PhysicsArray<T>& array, const PhysicsArray<T>& source) {
    array.clear();
    array.reserve(static_cast<u32>(source.getSize()));
    for (const T& value : source) array.pushBack(value);
}
