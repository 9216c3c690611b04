#pragma once
// Frames.
#include "base/types.h"
#include "renderlib/src/plcore/freelist.h"

struct FrameGlobals {
    FreeList* frameFreeList;
};

void* FrameModuleOpen(void* instance, i32 offset, i32 size);
void* FrameModuleClose(void* instance, i32 offset, i32 size);
