#include "renderlib/src/frame.h"

// PLACEHOLDER
void* FrameModuleOpen(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }

// PLACEHOLDER
void* FrameModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }
