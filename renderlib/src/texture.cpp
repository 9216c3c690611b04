#include "renderlib/src/texture.h"

// PLACEHOLDER
void* TextureModuleOpen(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }

// PLACEHOLDER
void* TextureModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }

// PLACEHOLDER
i32 TextureSetMipmapping(i32) { return 1; }

// PLACEHOLDER
i32 TextureSetAutoMipmapping(i32) { return 1; }
