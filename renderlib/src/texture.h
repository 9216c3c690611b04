#pragma once
// Textures.
#include "base/types.h"
#include "renderlib/src/plcore/linklist.h"

struct Raster;
struct TexDictionary;

constexpr i32 TextureNameLength = 32;

// Bits of a texture's filtering and addressing word.
enum : u32 {
    TextureFilterMask = 0xFF,
    TextureAddressUShift = 8,
    TextureAddressVShift = 12,
    TextureAddressMask = 0xF,
};

struct Texture {
    Raster* raster;
    TexDictionary* dict;
    LLLink lInDictionary;
    char name[TextureNameLength];
    char mask[TextureNameLength];
    u32 filterAddressing;
    i32 refCount;
};

// PLACEHOLDER
struct TextureGlobals {
    u8 reserved[52];
};

void* TextureModuleOpen(void* instance, i32 offset, i32 size);
void* TextureModuleClose(void* instance, i32 offset, i32 size);

// Module switches for the textures read next; 1.
i32 TextureSetMipmapping(i32 enable);
i32 TextureSetAutoMipmapping(i32 enable);
