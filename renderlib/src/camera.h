#pragma once
// Cameras.
#include "base/types.h"
#include "renderlib/src/plcore/freelist.h"

struct CameraGlobals {
    FreeList* cameraFreeList;
};

void* CameraModuleOpen(void* instance, i32 offset, i32 size);
void* CameraModuleClose(void* instance, i32 offset, i32 size);
