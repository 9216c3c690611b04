#include "renderlib/src/plcore/matrix.h"

// PLACEHOLDER
void* MatrixModuleOpen(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }

// PLACEHOLDER
void* MatrixModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }
