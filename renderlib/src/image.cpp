#include "renderlib/src/image.h"

// PLACEHOLDER
void* ImageModuleOpen(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }

// PLACEHOLDER
void* ImageModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }

// PLACEHOLDER
i32 ImageSetGamma(f32 /*gammaValue*/) { return 1; }
