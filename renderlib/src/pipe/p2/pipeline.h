#pragma once
// Render pipelines.
#include "base/types.h"

// PLACEHOLDER
struct PipelineGlobals {
    u8 reserved[96];
};

void* PipelineModuleOpen(void* instance, i32 offset, i32 size);
void* PipelineModuleClose(void* instance, i32 offset, i32 size);
