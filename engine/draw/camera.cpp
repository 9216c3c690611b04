#include "engine/draw/camera.h"

#include "renderlib/src/engine.h"

// PLACEHOLDER: the main camera is a clear colour; clearing and showing go
// straight to the device's standard functions, with no camera raster.
struct ViewCamera {
    u8 clearColour[4];
};

namespace {

ViewCamera g_main = {{0, 96, 144, 255}};

bool Started() { return engineInstance->engineStatus == EngineStateStarted; }

}  // namespace

// PLACEHOLDER
void Camera_Init(u32, u32) {}

// PLACEHOLDER
void Camera_Shutdown() {}

// PLACEHOLDER
void Camera_InitDeviceInfo() {}

// PLACEHOLDER
ViewCamera* Camera_GetMainCamera() { return &g_main; }

// PLACEHOLDER
void Camera_Clear(ViewCamera* camera, u32 clearColour, u32 clearDepth) {
    if (!camera || !Started()) return;
    const i32 flags = (clearColour == 1 ? 1 : 0) | (clearDepth == 1 ? 2 : 0);
    engineInstance->stdFunc.function[StdFuncCameraClear](nullptr, camera->clearColour, flags);
}

// PLACEHOLDER
void Camera_BeginMain(u32) {}

// PLACEHOLDER
void Camera_ShowMain() {
    if (Started()) engineInstance->stdFunc.function[StdFuncRasterShowRaster](nullptr, nullptr, 1);
}
