#pragma once
// Vectors.
#include "base/types.h"

struct Vector3 {
    f32 x;
    f32 y;
    f32 z;
};

// PLACEHOLDER
struct VectorGlobals {
    u8 reserved[16];
};

void* VectorModuleOpen(void* instance, i32 offset, i32 size);
void* VectorModuleClose(void* instance, i32 offset, i32 size);
