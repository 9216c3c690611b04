#pragma once
// Streams.
#include "base/types.h"
#include "renderlib/src/plcore/freelist.h"

struct Stream;

struct StreamGlobals {
    FreeList* streamFreeList;
};

void* StreamModuleOpen(void* instance, i32 offset, i32 size);
void* StreamModuleClose(void* instance, i32 offset, i32 size);
