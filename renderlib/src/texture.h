#pragma once
// Textures.
#include "base/types.h"

// PLACEHOLDER
struct TextureGlobals {
    u8 reserved[52];
};

void* TextureModuleOpen(void* instance, i32 offset, i32 size);
void* TextureModuleClose(void* instance, i32 offset, i32 size);
