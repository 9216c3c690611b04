#pragma once
// Matrices.
#include "base/types.h"

// PLACEHOLDER
struct MatrixGlobals {
    u8 reserved[24];
};

void* MatrixModuleOpen(void* instance, i32 offset, i32 size);
void* MatrixModuleClose(void* instance, i32 offset, i32 size);
