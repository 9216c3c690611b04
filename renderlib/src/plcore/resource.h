#pragma once
// The resource arena.
#include "base/types.h"

// PLACEHOLDER
struct ResourcesGlobals {
    u8 reserved[40];
};

void* ResourcesModuleOpen(void* instance, i32 offset, i32 size);
void* ResourcesModuleClose(void* instance, i32 offset, i32 size);
