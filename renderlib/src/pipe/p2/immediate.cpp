#include "renderlib/src/pipe/p2/immediate.h"

// PLACEHOLDER
void* ImmediateModuleOpen(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }

// PLACEHOLDER
void* ImmediateModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }
