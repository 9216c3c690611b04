#include "renderlib/src/texture.h"

// PLACEHOLDER
void* TextureModuleOpen(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }

// PLACEHOLDER
void* TextureModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }
