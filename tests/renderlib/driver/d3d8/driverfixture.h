#pragma once
// The rendering engine opened on the Direct3D 8 driver over the reference
// device, in a window of its own. Profile changes go in before Open; Start
// creates the device.
#include <gtest/gtest.h>

#include <vector>

#include "os/d3d8/d3d8.h"
#include "os/d3d8/testhooks.h"
#include "os/win32/window.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/raster.h"
#include "support/offscreen_video.h"

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Engine init and open on the window.
    void Open();
    // Open, then start the device.
    void Start();
    i32 Request(i32 request, void* out, void* inOut, i32 integer);

    // A window whose client area is width x height.
    HWND MakeWindow(int width, int height);

    // Camera and z rasters for the device window, made as the driver's own
    // rasters will make them, and a camera on a frame.
    void InstallRasterFunctions();
    Camera* MakeCamera(Raster* frameBuffer, Raster* zBuffer);
    // A raster the test expects to exist, destroyed with the test.
    Raster* Keep(Raster* raster);

    // The pixels of the back buffer (32-bit formats).
    std::vector<u32> BackBufferPixels();

    HWND window = nullptr;
    std::vector<HWND> windows;
    std::vector<Camera*> cameras;
    std::vector<Frame*> frames;
    std::vector<Raster*> rasters;
};
