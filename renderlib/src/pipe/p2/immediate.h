#pragma once
// Immediate mode.
#include "base/types.h"

// PLACEHOLDER
struct ImmediateGlobals {
    u8 reserved[116];
};

void* ImmediateModuleOpen(void* instance, i32 offset, i32 size);
void* ImmediateModuleClose(void* instance, i32 offset, i32 size);
