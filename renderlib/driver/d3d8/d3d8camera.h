#pragma once
// The camera operations of the device's standard functions: a camera's frame
// begins (scene, transforms, render target, viewport) and ends, a camera's
// rasters are cleared, and the back buffer is shown.
#include "base/types.h"

// (null, camera, 0)
i32 D3D8CameraBeginUpdate(void* out, void* inOut, i32 integer);
// (null, camera, 0)
i32 D3D8CameraEndUpdate(void* out, void* inOut, i32 integer);
// (camera, RGBA colour, clear flags)
i32 D3D8CameraClear(void* out, void* inOut, i32 integer);
// (raster, window, flags: bit 0 waits for the vertical blank)
i32 D3D8RasterShowRaster(void* out, void* inOut, i32 integer);
