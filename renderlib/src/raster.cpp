#include "renderlib/src/raster.h"

// PLACEHOLDER
void* RasterModuleOpen(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }

// PLACEHOLDER
void* RasterModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }
