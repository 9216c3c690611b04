/*
 * Checks how a camera update drives the Direct3D 8 device: transforms, render target, depth
 * surface, viewport, clears and presentation. The fixture starts the driver and makes one image
 * raster and one z raster of 160 by 120, from which the tests build their cameras. A test then
 * runs begin, end and sometimes show in that order, and reads the outcome from the device, from
 * the driver's global state or from a spy device placed in front of the real one. Window tests
 * change the window between updates, because the driver reacts to its size at the next begin.
 */
#include <vector>

#include "driverfixture.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "spydevice.h"

namespace {

// Colours are written 0xRRGGBB with the top byte zero, the form in which the pixels read back are
// compared.
constexpr u32 Green = 0x00FF00;
constexpr u32 Red = 0xFF0000;

class CameraUpdates : public DriverTest {
protected:
    // The driver must be started and the raster functions installed before RasterCreate can make
    // device rasters, so the two rasters come last.
    void SetUp() override {
        DriverTest::SetUp();
        Start();
        InstallRasterFunctions();
        cameraRaster = Keep(RasterCreate(160, 120, 0, RasterTypeCamera));
        zRaster = Keep(RasterCreate(160, 120, 0, RasterTypeZBuffer));
    }

    // A camera on a rectangle of the window's camera raster.
    Raster* SubRaster(i32 x, i32 y, i32 w, i32 h) {
        // The raster starts with no size and no storage of its own; RasterSubRaster then gives it
        // the rectangle inside cameraRaster, whose pixels it shares.
        Raster* sub = Keep(RasterCreate(0, 0, 0, RasterTypeCamera | RasterDontAllocate));
        const RasterRect rect{x, y, w, h};
        EXPECT_EQ(RasterSubRaster(sub, cameraRaster, &rect), sub);
        return sub;
    }

    // The mode defaults to the image alone, so a camera without a z raster can use the short form.
    // Success is the camera itself coming back; a refused clear gives null.
    void Clear(Camera* camera, u8 r, u8 g, u8 b, i32 mode = CameraClearImage) {
        const RGBA colour = {r, g, b, 255};
        EXPECT_EQ(CameraClear(camera, &colour, mode), camera);
    }

    D3DVIEWPORT8 Viewport() {
        D3DVIEWPORT8 viewport{};
        d3d8Driver.device->GetViewport(&viewport);
        return viewport;
    }

    Raster* cameraRaster = nullptr;
    Raster* zRaster = nullptr;
};

TEST_F(CameraUpdates, BeginSetsSceneTransformsTargetAndViewport) {
    Camera* camera = MakeCamera(cameraRaster, zRaster);
    // Three different values, one of them negative, so that a swapped axis or a wrong sign shows
    // in the view matrix.
    const Vector3 position = {1.0f, 2.0f, -5.0f};
    MatrixTranslate(&camera->object.frame->modelling, &position, CombineReplace);
    // The translation was written straight into the frame's matrix, so the objects on the frame
    // are updated before the camera is used.
    FrameUpdateObjects(camera->object.frame);
    const Vector2 viewWindow = {0.5f, 0.25f};
    CameraSetViewWindow(camera, &viewWindow);
    CameraSetNearClipPlane(camera, 1.0f);
    CameraSetFarClipPlane(camera, 11.0f);
    // The spy goes in only after the camera is set up, so its counts cover the update and the show
    // and nothing earlier.
    SpyDevice* spy = InstallSpy();

    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    EXPECT_EQ(engineInstance->curCamera, camera);
    EXPECT_EQ(d3d8Driver.currentCamera, camera);
    EXPECT_TRUE(d3d8Driver.inScene);
    EXPECT_EQ(spy->Count("BeginScene"), 1);
    // The whole list is compared, so the view must be sent before the projection and neither may
    // be sent twice.
    EXPECT_EQ(spy->transforms, (std::vector<DWORD>{D3DTS_VIEW, D3DTS_PROJECTION}));

    D3DMATRIX view{};
    spy->inner->GetTransform(D3DTS_VIEW, &view);
    // The camera's position goes to the origin, with x mirrored.
    EXPECT_FLOAT_EQ(view._41, 1.0f);
    // The view undoes the camera's position: y gives -2 and z gives -(-5) = 5. With x mirrored,
    // the camera's own x of 1 becomes 1 * -1 + 1 = 0, which is why _41 is +1.
    EXPECT_FLOAT_EQ(view._42, -2.0f);
    EXPECT_FLOAT_EQ(view._43, 5.0f);
    EXPECT_FLOAT_EQ(view._11, -1.0f);
    EXPECT_FLOAT_EQ(view._22, 1.0f);
    EXPECT_FLOAT_EQ(view._44, 1.0f);

    D3DMATRIX projection{};
    spy->inner->GetTransform(D3DTS_PROJECTION, &projection);
    // The scale is the reciprocal of the view window: 1 / 0.5 = 2 across and 1 / 0.25 = 4 up.
    EXPECT_FLOAT_EQ(projection._11, 2.0f);
    EXPECT_FLOAT_EQ(projection._22, 4.0f);
    // With near 1 and far 11, _33 is 11 / (11 - 1) = 1.1 and _43 is -1 * 1.1. As _34 copies z into
    // w, z = 1 gives 0 / 1 = 0 and z = 11 gives (12.1 - 1.1) / 11 = 1.
    EXPECT_FLOAT_EQ(projection._33, 1.1f);
    EXPECT_FLOAT_EQ(projection._34, 1.0f);
    EXPECT_FLOAT_EQ(projection._43, -1.1f);
    EXPECT_FLOAT_EQ(projection._44, 0.0f);

    IDirect3DSurface8* target = nullptr;
    IDirect3DSurface8* depth = nullptr;
    spy->inner->GetRenderTarget(&target);
    spy->inner->GetDepthStencilSurface(&depth);
    EXPECT_EQ(target, d3d8Driver.renderTarget);
    EXPECT_EQ(depth, d3d8Driver.depthStencil);
    // GetRenderTarget and GetDepthStencilSurface each add a reference, which has to be given back
    // or the surfaces outlive the driver's own release.
    target->Release();
    depth->Release();
    const D3DVIEWPORT8 viewport = Viewport();
    EXPECT_EQ(viewport.Width, 160u);
    EXPECT_EQ(viewport.Height, 120u);

    ASSERT_EQ(CameraEndUpdate(camera), camera);
    EXPECT_EQ(engineInstance->curCamera, nullptr);
    EXPECT_EQ(d3d8Driver.currentCamera, nullptr);
    // The scene is checked only after the raster is shown; by then exactly one EndScene and one
    // Present must have gone out for the whole update.
    ASSERT_NE(RasterShowRaster(cameraRaster, window, 0), nullptr);
    EXPECT_FALSE(d3d8Driver.inScene);
    EXPECT_EQ(spy->Count("EndScene"), 1);
    EXPECT_EQ(spy->Count("Present"), 1);
}

TEST_F(CameraUpdates, AParallelCameraHasNoPerspectiveDivide) {
    Camera* camera = MakeCamera(cameraRaster, nullptr);
    ASSERT_EQ(CameraSetProjection(camera, CameraParallel), camera);
    CameraSetNearClipPlane(camera, 2.0f);
    CameraSetFarClipPlane(camera, 6.0f);
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    D3DMATRIX projection{};
    d3d8Driver.device->GetTransform(D3DTS_PROJECTION, &projection);
    // Depth is linear here: _33 is 1 / (6 - 2) = 0.25 and _43 is -2 * 0.25 = -0.5, so z = 2 gives
    // 0 and z = 6 gives 1. With _34 at 0 and _44 at 1, w stays 1.
    EXPECT_FLOAT_EQ(projection._33, 0.25f);
    EXPECT_FLOAT_EQ(projection._34, 0.0f);
    EXPECT_FLOAT_EQ(projection._43, -0.5f);
    EXPECT_FLOAT_EQ(projection._44, 1.0f);
    IDirect3DSurface8* depth = nullptr;
    // A negative HRESULT means failure, so no surface is returned and there is nothing to release.
    EXPECT_LT(d3d8Driver.device->GetDepthStencilSurface(&depth), 0) << "no z raster, no depth surface";
    CameraEndUpdate(camera);
}

TEST_F(CameraUpdates, ClearingASubRasterCameraClearsOnlyItsRectangle) {
    Camera* whole = MakeCamera(cameraRaster, zRaster);
    Camera* part = MakeCamera(SubRaster(40, 30, 80, 60), nullptr);
    // The whole raster is cleared first; in the other order green would cover the red rectangle.
    Clear(whole, 0, 255, 0, CameraClearImage | CameraClearZ);
    Clear(part, 255, 0, 0);
    const std::vector<u32> pixels = BackBufferPixels();
    ASSERT_EQ(pixels.size(), 160u * 120u);
    for (u32 y = 0; y < 120; ++y) {
        for (u32 x = 0; x < 160; ++x) {
            // The rectangle is half open: columns 40 to 119 (40 + 80 = 120) and rows 30 to 89 (30
            // + 60 = 90).
            const bool inside = x >= 40 && x < 120 && y >= 30 && y < 90;
            // An assertion, so the first wrong pixel ends the test instead of reporting thousands.
            ASSERT_EQ(pixels[y * 160 + x], inside ? Red : Green) << x << "," << y;
        }
    }
    ASSERT_EQ(CameraBeginUpdate(part), part);
    const D3DVIEWPORT8 viewport = Viewport();
    EXPECT_EQ(viewport.X, 40u);
    EXPECT_EQ(viewport.Y, 30u);
    EXPECT_EQ(viewport.Width, 80u);
    EXPECT_EQ(viewport.Height, 60u);
    CameraEndUpdate(part);
}

TEST_F(CameraUpdates, ACameraTextureIsTheRenderTargetAndIsClearedThroughTheBackBuffer) {
    Raster* texture = Keep(RasterCreate(64, 32, 0, RasterTypeCameraTexture));
    Camera* camera = MakeCamera(texture, nullptr);
    Clear(camera, 255, 0, 0);
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    IDirect3DSurface8* target = nullptr;
    d3d8Driver.device->GetRenderTarget(&target);
    IDirect3DSurface8* level = nullptr;
    // GetSurfaceLevel adds a reference to level, which is held until the end because the pixels
    // are copied from it after the update.
    static_cast<IDirect3DTexture8*>(D3D8RasterGetExt(texture)->resource)->GetSurfaceLevel(0, &level);
    EXPECT_EQ(target, level);
    target->Release();
    ASSERT_EQ(CameraEndUpdate(camera), camera);
    d3d8Driver.device->GetRenderTarget(&target);
    EXPECT_EQ(target, d3d8Driver.renderTarget) << "the back buffer again";
    target->Release();

    IDirect3DSurface8* image = nullptr;
    // The pixels are read through a lockable image surface. CopyRects does not convert between
    // formats, so this surface has to match the texture's size and format.
    ASSERT_EQ(d3d8Driver.device->CreateImageSurface(64, 32, D3DFMT_X8R8G8B8, &image), D3D_OK);
    ASSERT_EQ(d3d8Driver.device->CopyRects(level, nullptr, 0, image, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const u32* row = static_cast<const u32*>(locked.pBits);
    // The mask drops the unused top byte of X8R8G8B8. Both ends of the row are looked at, so a
    // clear that covers only part of the width fails.
    EXPECT_EQ(row[0] & 0xFFFFFF, Red);
    EXPECT_EQ(row[63] & 0xFFFFFF, Red);
    image->UnlockRect();
    image->Release();
    level->Release();
}

TEST_F(CameraUpdates, NoUpdateWhileTheWindowShowsNothing) {
    Camera* camera = MakeCamera(cameraRaster, zRaster);
    // A minimised window has no client area to draw into, so the update is refused and no camera
    // becomes current; no CameraEndUpdate is due after a null.
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_EQ(CameraBeginUpdate(camera), nullptr);
    EXPECT_EQ(engineInstance->curCamera, nullptr);
    ShowWindow(window, SW_RESTORE);
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    CameraEndUpdate(camera);

    // The flags make the call ignore the position and the z order, so only the size changes, here
    // to nothing. Clearing is refused as well as updating.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(CameraBeginUpdate(camera), nullptr);
    const RGBA black = {0, 0, 0, 255};
    EXPECT_EQ(CameraClear(camera, &black, CameraClearImage), nullptr);
}

TEST_F(CameraUpdates, TheBackBufferFollowsTheWindowsSize) {
    Camera* camera = MakeCamera(cameraRaster, nullptr);
    // Resizing alone is not checked; the driver takes up the new size in the CameraBeginUpdate
    // that follows, and both its mode and the real surface must show it.
    SetWindowPos(window, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    CameraEndUpdate(camera);
    EXPECT_EQ(d3d8Driver.currentMode.width, 200);
    EXPECT_EQ(d3d8Driver.currentMode.height, 150);
    D3DSURFACE_DESC desc{};
    d3d8Driver.renderTarget->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 200u);
    EXPECT_EQ(desc.Height, 150u);
}

TEST_F(CameraUpdates, WaitingForTheVerticalBlankResetsWithTheOtherSwapEffect) {
    Camera* camera = MakeCamera(cameraRaster, nullptr);
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    CameraEndUpdate(camera);
    // The last argument asks for the wait. Switching it on and off again must change the swap
    // effect each time, and the show still has to succeed.
    ASSERT_NE(RasterShowRaster(cameraRaster, window, 1), nullptr);
    EXPECT_EQ(d3d8Driver.present.SwapEffect, D3DSWAPEFFECT_COPY_VSYNC);
    ASSERT_NE(RasterShowRaster(cameraRaster, window, 0), nullptr);
    EXPECT_EQ(d3d8Driver.present.SwapEffect, D3DSWAPEFFECT_COPY);
}

// A fixture of its own, because CameraUpdates starts the driver in SetUp, and the memory limit has
// to be in the profile before that.
class SmallVideoMemory : public DriverTest {};

TEST_F(SmallVideoMemory, AWindowTheDeviceCannotFollowIsSizedBack) {
    // This is 2,097,152 bytes. At 4 bytes a pixel a 1000 by 1000 back buffer needs 4,000,000,
    // while 160 by 120 needs only 76,800.
    D3DRef_Profile().videoMemoryBytes = 2u << 20;
    Start();
    InstallRasterFunctions();
    Raster* raster = RasterCreate(160, 120, 0, RasterTypeCamera);
    rasters.push_back(raster);
    Camera* camera = MakeCamera(raster, nullptr);
    SetWindowPos(window, nullptr, 0, 0, 1000, 1000, SWP_NOMOVE | SWP_NOZORDER);
    // The update still succeeds: the driver falls back to the size it had and resizes the window
    // to match, rather than failing the caller.
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    CameraEndUpdate(camera);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 160);
    EXPECT_EQ(client.bottom, 120);
    EXPECT_EQ(d3d8Driver.currentMode.width, 160);
    D3DSURFACE_DESC desc{};
    d3d8Driver.renderTarget->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 160u);
}

}  // namespace
