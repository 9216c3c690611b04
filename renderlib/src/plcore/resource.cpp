#include "renderlib/src/plcore/resource.h"

// PLACEHOLDER
void* ResourcesModuleOpen(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }

// PLACEHOLDER
void* ResourcesModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }
