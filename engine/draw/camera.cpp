#include "engine/draw/camera.h"

// PLACEHOLDER
void Camera_BeginMain(u32) {}
