#pragma once
// Images.
#include "base/types.h"

// PLACEHOLDER
struct ImageGlobals {
    u8 reserved[544];
};

void* ImageModuleOpen(void* instance, i32 offset, i32 size);
void* ImageModuleClose(void* instance, i32 offset, i32 size);

// Builds the gamma tables for the gamma value.
i32 ImageSetGamma(f32 gammaValue);
