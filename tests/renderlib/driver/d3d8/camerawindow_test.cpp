// Cameras drawing into a window other than the device's.
#include <cstring>
#include <vector>

#include "driverfixture.h"
#include "renderlib/driver/d3d8/d3d8camerawindow.h"
#include "renderlib/driver/d3d8/d3d8raster.h"

namespace {

constexpr u32 Green = 0x00FF00;
constexpr u32 Red = 0xFF0000;

// Gives each test a second window and a camera with no rasters. D3D8CameraAttachWindow makes the
// camera's frame buffer and z buffer, so a test must attach before it clears or updates.
class OtherWindows : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        Start();
        // The size differs from the 160 by 120 used for the device's own window, so a raster or
        // viewport taken from the wrong window is noticed.
        second = MakeWindow(100, 80);
        camera = MakeCamera(nullptr, nullptr);
    }
    void TearDown() override {
        // The camera's rasters at the end are the ones the driver made last.
        if (camera->frameBuffer) rasters.push_back(camera->frameBuffer);
        // A raster pointer is null if a test stopped before its attach succeeded. Both are listed
        // before the base TearDown runs, and not at attach time, because the driver may replace
        // them in between.
        if (camera->zBuffer) rasters.push_back(camera->zBuffer);
        DriverTest::TearDown();
    }

    void Clear(Camera* c, u8 r, u8 g, u8 b) {
        const RGBA colour = {r, g, b, 255};
        EXPECT_EQ(CameraClear(c, &colour, CameraClearImage | CameraClearZ), c);
    }

    // The distinct colours of a surface's pixels.
    static std::vector<u32> Colours(IDirect3DSurface8* surface) {
        // A value is added only when it differs from the one added last, so a surface of one
        // colour gives a single element, while red, green, red gives three.
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        IDirect3DSurface8* image = nullptr;
        EXPECT_EQ(d3d8Driver.device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &image), D3D_OK);
        EXPECT_EQ(d3d8Driver.device->CopyRects(surface, nullptr, 0, image, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<u32> colours;
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x) {
                u32 value;
                // Rows are Pitch bytes apart, which may be more than the width times 4. The step
                // of 4 bytes fits 32-bit formats only.
                std::memcpy(&value, static_cast<const u8*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                value &= 0xFFFFFFu;
                if (colours.empty() || colours.back() != value) colours.push_back(value);
            }
        image->UnlockRect();
        image->Release();
        return colours;
    }

    // The surface is looked up at each call, since a resize or a reset can give the raster a new
    // one.
    std::vector<u32> OwnColours() { return Colours(D3D8RasterGetExt(camera->frameBuffer)->ownSurface); }

    HWND second = nullptr;
    Camera* camera = nullptr;
};

TEST_F(OtherWindows, ACameraDrawsIntoItsWindowsOwnSwapChain) {
    ASSERT_EQ(D3D8CameraAttachWindow(camera, second), 1);
    ASSERT_NE(camera->frameBuffer, nullptr);
    ASSERT_NE(camera->zBuffer, nullptr);
    EXPECT_EQ(camera->frameBuffer->width, 100);
    EXPECT_EQ(camera->frameBuffer->height, 80);
    EXPECT_EQ(camera->zBuffer->width, 100);
    EXPECT_EQ(D3D8RasterOwnWindow(camera->frameBuffer), second);
    EXPECT_EQ(camera->frameBuffer->depth, 32);

    // The device's own camera clears its back buffer green; the other
    // camera's red stays in its window.
    Raster* deviceRaster = Keep(RasterCreate(160, 120, 0, RasterTypeCamera));
    Camera* main = MakeCamera(deviceRaster, nullptr);
    // The clear asks for z too, although this camera has no z raster, and must still succeed.
    Clear(main, 0, 255, 0);
    Clear(camera, 255, 0, 0);
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    IDirect3DSurface8* target = nullptr;
    d3d8Driver.device->GetRenderTarget(&target);
    // The target is the swap chain's surface held by the raster, not the driver's back buffer.
    EXPECT_EQ(target, D3D8RasterGetExt(camera->frameBuffer)->ownSurface);
    target->Release();
    D3DVIEWPORT8 viewport{};
    d3d8Driver.device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 100u);
    CameraEndUpdate(camera);
    // One element means that the whole surface is red, while all 19,200 pixels of the device's
    // back buffer stay green.
    EXPECT_EQ(OwnColours(), std::vector<u32>{Red});
    EXPECT_EQ(BackBufferPixels(), std::vector<u32>(160 * 120, Green));
    EXPECT_NE(RasterShowRaster(camera->frameBuffer, second, 0), nullptr);
}

TEST_F(OtherWindows, TheRastersFollowTheWindowsSizeAndSurviveADeviceReset) {
    ASSERT_EQ(D3D8CameraAttachWindow(camera, second), 1);
    SetWindowPos(second, nullptr, 0, 0, 64, 48, SWP_NOMOVE | SWP_NOZORDER);
    // The new size is picked up here, at the start of an update. Width is checked on one raster
    // and height on the other, so both must have followed.
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    CameraEndUpdate(camera);
    EXPECT_EQ(camera->frameBuffer->width, 64);
    EXPECT_EQ(camera->zBuffer->height, 48);

    // A reset needs every swap chain gone; the camera makes its own again.
    D3DRef_LoseDevice(d3d8Driver.device);
    D3DRef_RegainDevice(d3d8Driver.device);
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    CameraEndUpdate(camera);
    EXPECT_NE(D3D8RasterGetExt(camera->frameBuffer)->swapChain, nullptr);
    // Pixels do not survive the reset, so the surface is cleared again before it is read.
    Clear(camera, 255, 0, 0);
    EXPECT_EQ(OwnColours(), std::vector<u32>{Red});
}

TEST_F(OtherWindows, WindowsThatCannotTakeACamera) {
    HWND empty = MakeWindow(0, 0);
    HWND gone = MakeWindow(50, 50);
    DestroyWindow(gone);
    // In turn: the device's own window, one with an empty client area, a handle already destroyed,
    // and null. Each refusal must leave the camera without a frame buffer.
    for (HWND w : {window, empty, gone, static_cast<HWND>(nullptr)}) {
        EXPECT_EQ(D3D8CameraAttachWindow(camera, w), 0);
        EXPECT_EQ(camera->frameBuffer, nullptr);
    }
    // A window that stops showing anything ends the camera's updates.
    ASSERT_EQ(D3D8CameraAttachWindow(camera, second), 1);
    // The camera stays attached; it is the update and the clear that return null while the window
    // is minimised.
    ShowWindow(second, SW_MINIMIZE);
    EXPECT_EQ(CameraBeginUpdate(camera), nullptr);
    const RGBA colour = {1, 2, 3, 255};
    EXPECT_EQ(CameraClear(camera, &colour, CameraClearImage), nullptr);
}

}  // namespace
