#pragma once
// Cameras that draw into a window other than the device's: each has an
// additional swap chain of that window (windowed devices only), whose back
// buffer is the camera raster's own surface, and a z raster of the same size.
#include "base/types.h"
#include "os/win32/windef.h"

struct Camera;
struct Raster;

// Gives the camera a camera raster and a z raster on the window, at its
// client size. The camera's previous rasters stay the caller's; these two
// are made again whenever the window's size changes (and after a device
// reset), and are destroyed like any camera raster. 0 when the device is
// full-screen, the window is the device's or shows nothing, or the swap
// chain cannot be made.
// The game draws into no second window; part of the driver's interface.
i32 D3D8CameraAttachWindow(Camera* camera, HWND window);

// The window the raster's camera draws into; null for the device's own.
HWND D3D8RasterOwnWindow(Raster* raster);

// Before a camera on its own window is drawn or cleared: the swap chain and
// rasters are made again when missing or no longer of the window's size.
// False when the window shows nothing or the chain cannot be made.
bool D3D8CameraWindowReady(Camera* camera);
