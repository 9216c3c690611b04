#pragma once
// Textures.
#include "base/types.h"

// PLACEHOLDER
struct TextureGlobals {
    u8 reserved[52];
};

void* TextureModuleOpen(void* instance, i32 offset, i32 size);
void* TextureModuleClose(void* instance, i32 offset, i32 size);

// Module switches for the textures read next; 1.
i32 TextureSetMipmapping(i32 enable);
i32 TextureSetAutoMipmapping(i32 enable);
