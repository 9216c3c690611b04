#pragma once
// Cameras and viewports: the rendering world, the main camera that draws
// into the back buffer and the pool of view cameras.
#include "base/types.h"

struct ViewCamera;

// The world, the camera pool and the main camera with rasters of the size.
void Camera_Init(u32 width, u32 height);
void Camera_Shutdown();
// Keeps the device's answer to request 12.
void Camera_InitDeviceInfo();
ViewCamera* Camera_GetMainCamera();
// Clears the camera's rasters with its clear colour: colour and depth by the
// two flags (1 = yes).
void Camera_Clear(ViewCamera* camera, u32 clearColour, u32 clearDepth);
// Begins (non-zero) or ends (0) the main camera's update.
void Camera_BeginMain(u32 on);
// Shows the frame.
void Camera_ShowMain();
