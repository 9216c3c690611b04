#pragma once
// Immediate-mode drawing on the Direct3D 8 driver: a 160 x 120 window, its
// camera, and frames whose back buffer is read back. Parameterised on the
// device's hardware transform and lighting.
#include <vector>

#include "driverfixture.h"
#include "renderlib/src/pipe/p2/immediate.h"

class ImmediateTest : public DriverTest, public ::testing::WithParamInterface<bool> {
protected:
    static constexpr u32 Background = 0x102040;

    void SetUp() override {
        DriverTest::SetUp();
        D3DRef_Profile().hardwareTnL = GetParam();
        Start();
        InstallRasterFunctions();
        cameraRaster = Keep(RasterCreate(160, 120, 0, RasterTypeCamera));
        zRaster = Keep(RasterCreate(160, 120, 0, RasterTypeZBuffer));
        camera = MakeCamera(cameraRaster, zRaster);
    }

    // A cleared frame with culling off.
    void Begin(Camera* which = nullptr) {
        which = which ? which : camera;
        ASSERT_EQ(CameraBeginUpdate(which), which);
        const RGBA colour = {0x10, 0x20, 0x40, 255};
        CameraClear(which, &colour, CameraClearImage | CameraClearZ);
        RenderStateSet(RenderStateCullMode, 1);
    }

    // The scene ends as a show would end it, leaving the back buffer to read.
    void End(Camera* which = nullptr) {
        CameraEndUpdate(which ? which : camera);
        d3d8Driver.device->EndScene();
        d3d8Driver.inScene = false;
    }

    static u32 At(const std::vector<u32>& pixels, int x, int y) { return pixels[static_cast<std::size_t>(y) * 160 + x]; }

    Raster* cameraRaster = nullptr;
    Raster* zRaster = nullptr;
    Camera* camera = nullptr;
};
