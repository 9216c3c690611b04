#pragma once
// Rasters.
#include "base/types.h"

// PLACEHOLDER
struct RasterGlobals {
    u8 reserved[100];
};

void* RasterModuleOpen(void* instance, i32 offset, i32 size);
void* RasterModuleClose(void* instance, i32 offset, i32 size);
