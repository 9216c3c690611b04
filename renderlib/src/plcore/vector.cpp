#include "renderlib/src/plcore/vector.h"

// PLACEHOLDER
void* VectorModuleOpen(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }

// PLACEHOLDER
void* VectorModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }
