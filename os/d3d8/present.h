#pragma once
// Showing and capturing presented frames.
#include "os/d3d8/surface.h"

namespace d3dref {

// Shows a back buffer in the window's client area (nothing off-screen).
// False when the window is gone.
bool ShowOnWindow(HWND window, const Surface& backBuffer);

// Writes the surface as an 8-bit RGB PNG file; false when it cannot.
bool WritePng(const char* path, const Surface& surface);

// With ORX_CAPTURE=DIR, writes the frame numbered frame (from 1) to
// DIR/frame-000123.png when it is a multiple of ORX_CAPTURE_EVERY (1 when unset).
void CaptureFrame(const Surface& backBuffer, unsigned frame);

}  // namespace d3dref
