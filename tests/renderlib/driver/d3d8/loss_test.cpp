/*
 * Takes the device through loss, regain and a change of desktop format, and checks that the driver
 * refuses frames meanwhile, resets once the device allows it, and restores what it had set. The
 * fixture sets up a camera and a spy around the real device; DrawFrame pushes one known picture
 * through the driver, so frames before and after a reset can be compared pixel by pixel. Tests
 * count calls on the spy but drive the loss, and read the true device state, through its inner
 * device.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "driverfixture.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "spydevice.h"

namespace {

// The field order must match D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four floats, then the colour, 20
// bytes in all. Positions are already in pixels, so no transform takes part.
struct ScreenVertex {
    f32 x, y, z, rhw;
    u32 colour;
};

class DeviceLoss : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        Start();
        InstallRasterFunctions();
        raster = RasterCreate(160, 120, 0, RasterTypeCamera);
        rasters.push_back(raster);
        camera = MakeCamera(raster, nullptr);
        spy = InstallSpy();
    }

    // Clears to blue and draws a red triangle through the driver; the
    // back buffer's pixels, or nothing when the frame could not begin.
    std::vector<u32> DrawFrame() {
        const RGBA blue = {0, 0, 255, 255};
        // An empty result means that no frame was drawn. It is not reported as a failure here, so
        // callers that need the pixels must check the size.
        if (!CameraClear(camera, &blue, CameraClearImage)) return {};
        if (!CameraBeginUpdate(camera)) return {};
        D3D8RenderStateSetEngine(20, 1);  // no culling
        D3D8RenderStateSetEngine(6, 0);
        D3D8RenderStateSetEngine(8, 0);
        const ScreenVertex triangle[3] = {{20, 20, 0.5f, 1, 0xFFFF0000u},
                                          {140, 20, 0.5f, 1, 0xFFFF0000u},
                                          {80, 100, 0.5f, 1, 0xFFFF0000u}};
        IDirect3DVertexBuffer8* buffer = nullptr;
        void* memory = nullptr;
        UINT base = 0;
        // The buffer is shared with other dynamic drawing, so base says where these three vertices
        // were placed, and the draw below must start there instead of at 0.
        EXPECT_EQ(D3D8DynamicVertexBufferLock(sizeof(ScreenVertex), 3, &buffer, &memory, &base), 1);
        std::memcpy(memory, triangle, sizeof(triangle));
        D3D8DynamicVertexBufferUnlock(buffer);
        D3D8SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        D3D8SetStreamSource(0, buffer, sizeof(ScreenVertex));
        EXPECT_EQ(D3D8DrawPrimitive(D3DPT_TRIANGLELIST, base, 3), 1);
        EXPECT_EQ(CameraEndUpdate(camera), camera);
        // Read before the show, since a back buffer's contents may be undefined once it has been
        // presented.
        std::vector<u32> pixels = BackBufferPixels();
        EXPECT_NE(RasterShowRaster(raster, window, 0), nullptr);
        return pixels;
    }

    Raster* raster = nullptr;
    Camera* camera = nullptr;
    SpyDevice* spy = nullptr;
};

TEST_F(DeviceLoss, AResetRebuildsEverythingAndTheNextFrameIsTheSame) {
    // The light and material are set before the loss so that there is state to restore or forget.
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0, 0, 1};
    ASSERT_EQ(D3D8SetLight(0, &light), 1);
    ASSERT_EQ(D3D8EnableLight(0, 1), 1);
    const RGBA white = {255, 255, 255, 255};
    const SurfaceProperties full = {1, 1, 1};
    D3D8SetSurfaceProperties(&white, &full, 0);

    const std::vector<u32> before = DrawFrame();
    ASSERT_EQ(before.size(), 160u * 120u);
    EXPECT_EQ(before[0], 0x0000FFu);
    // Row 50, column 80. At that height the triangle spans x from 42.5 to 117.5, so the pixel is
    // well inside, while pixel 0 lies outside and keeps the clear colour.
    EXPECT_EQ(before[50 * 160 + 80], 0xFF0000u) << "the triangle";

    // While the device is lost a frame must not start, no camera may stay current, and no reset
    // may be tried.
    D3DRef_LoseDevice(spy->inner);
    EXPECT_EQ(CameraBeginUpdate(camera), nullptr) << "no frame while the device is lost";
    EXPECT_EQ(engineInstance->curCamera, nullptr);
    EXPECT_EQ(RasterShowRaster(raster, window, 0), nullptr);
    EXPECT_EQ(spy->Count("Reset"), 0);

    D3DRef_RegainDevice(spy->inner);
    spy->Clear();
    // The frame that resets the device had its clear refused while the
    // device waited for the reset; the frame after it is whole.
    DrawFrame();
    EXPECT_EQ(spy->Count("Reset"), 1);
    // Four shared vertex buffers again, and the light set and enabled.
    EXPECT_EQ(spy->Count("CreateVertexBuffer"), 4);
    EXPECT_EQ(std::count(spy->lights.begin(), spy->lights.end(), 0u), 1);
    // These reads go to the inner device, past the driver's own record of its state, because a
    // reset puts the device back to its defaults while that record could still look right.
    D3DLIGHT8 restored{};
    BOOL enabled = FALSE;
    spy->inner->GetLight(0, &restored);
    spy->inner->GetLightEnable(0, &enabled);
    EXPECT_EQ(restored.Direction.z, 1.0f);
    EXPECT_TRUE(enabled);
    DWORD cull = 0;
    spy->inner->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_NONE));
    // The material was forgotten: the next one is sent.
    spy->materials.clear();
    // The values equal those sent before the loss. A driver that still remembered them could skip
    // the call, so one recorded material shows that it did not.
    D3D8SetSurfaceProperties(&white, &full, 0);
    EXPECT_EQ(spy->materials.size(), 1u);

    const std::vector<u32> after = DrawFrame();
    ASSERT_EQ(after.size(), before.size());
    // first starts at the size, which no index can equal, and so doubles as the mark for no
    // difference found yet.
    size_t differing = 0, first = after.size();
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before[i]) continue;
        ++differing;
        if (first == after.size()) first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at pixel " << first;
}

TEST_F(DeviceLoss, ANewDesktopFormatIsTakenByTheWindowedDevice) {
    D3DRef_SetDesktopFormat(D3DFMT_R5G6B5);
    EXPECT_EQ(CameraBeginUpdate(camera), nullptr);
    D3DRef_RegainDevice(spy->inner);
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    CameraEndUpdate(camera);
    EXPECT_EQ(spy->Count("Reset"), 2) << "the first reset is refused for the old format";
    // A windowed Direct3D 8 device needs a back buffer format that suits the desktop, so the new
    // one must reach the mode record, the present parameters and the real surface. The depth of 16
    // is 5 + 6 + 5.
    EXPECT_EQ(d3d8Driver.currentMode.format, D3DFMT_R5G6B5);
    EXPECT_EQ(d3d8Driver.currentMode.depth, 16);
    EXPECT_EQ(d3d8Driver.present.BackBufferFormat, D3DFMT_R5G6B5);
    D3DSURFACE_DESC desc{};
    d3d8Driver.renderTarget->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
}

TEST_F(DeviceLoss, APresentOnADeviceWaitingForResetResetsIt) {
    D3DRef_LoseDevice(spy->inner);
    D3DRef_RegainDevice(spy->inner);
    // The first show only gets the device reset and reports failure, as its picture is gone; the
    // next one succeeds.
    EXPECT_EQ(RasterShowRaster(raster, window, 0), nullptr);
    EXPECT_EQ(spy->Count("Reset"), 1);
    EXPECT_EQ(spy->inner->TestCooperativeLevel(), D3D_OK);
    EXPECT_NE(RasterShowRaster(raster, window, 0), nullptr);
}

}  // namespace
