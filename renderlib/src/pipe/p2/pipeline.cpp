#include "renderlib/src/pipe/p2/pipeline.h"

// PLACEHOLDER
void* PipelineModuleOpen(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }

// PLACEHOLDER
void* PipelineModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }
