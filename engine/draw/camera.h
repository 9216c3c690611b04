#pragma once
// Cameras and viewports.
#include "base/types.h"

// Begins (non-zero) or ends (0) the main camera's update.
void Camera_BeginMain(u32 on);
