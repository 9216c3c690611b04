#include "renderlib/src/camera.h"

// PLACEHOLDER
void* CameraModuleOpen(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }

// PLACEHOLDER
void* CameraModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) { return instance; }
