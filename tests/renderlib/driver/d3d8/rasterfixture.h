#pragma once
// The driver started on the reference device, with helpers to make rasters
// and images that the test releases.
#include <vector>

#include "driverfixture.h"
#include "renderlib/src/image.h"
#include "renderlib/src/imageraster.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/raster.h"

class RasterTest : public DriverTest {
protected:
    void TearDown() override;

    // Profile changes go before.
    void StartDriver();
    Raster* MakeRaster(i32 width, i32 height, i32 format);
    // Pixels allocated; 32-bit pixels or palette entries from the colours
    // (R, G, B, A words), repeated.
    Image* MakeImage(i32 width, i32 height, i32 depth, const std::vector<u32>& colours = {});
    i32 TakeErrorCode();

    // The raster's level 0 as 32-bit RGBA words.
    std::vector<u32> ReadBack(Raster* raster);
    // The Direct3D 8 format of a raster's resource level 0.
    D3DFORMAT ResourceFormat(Raster* raster);

    std::vector<Image*> images;
};

// A colour word: R in the low byte, A in the high one, as images hold them.
constexpr u32 Rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
