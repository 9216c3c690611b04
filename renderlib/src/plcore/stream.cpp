#include "renderlib/src/plcore/stream.h"

// PLACEHOLDER
void* StreamModuleOpen(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }

// PLACEHOLDER
void* StreamModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }
