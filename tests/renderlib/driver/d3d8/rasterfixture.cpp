/*
 * Makes the rasters and images the raster tests use and reads results back in a common 32-bit
 * form. Images and rasters are recorded as they are made, so tests need not free them. ReadBack
 * works on a temporary image of its own.
 */
#include "rasterfixture.h"

#include <cstring>

#include "renderlib/driver/d3d8/d3d8raster.h"

void RasterTest::TearDown() {
    // The images go before the base tears down the driver and engine they were made with.
    for (Image* image : images) ImageDestroy(image);
    DriverTest::TearDown();
}

void RasterTest::StartDriver() {
    Start();
    // Throws away an error left by the start, so a test sees just its own.
    TakeErrorCode();
}

Raster* RasterTest::MakeRaster(i32 width, i32 height, i32 format) {
    Raster* raster = RasterCreate(width, height, 0, format);
    // A refused raster is null and is not recorded.
    if (raster) rasters.push_back(raster);
    return raster;
}

Image* RasterTest::MakeImage(i32 width, i32 height, i32 depth, const std::vector<u32>& colours) {
    Image* image = ImageCreate(width, height, depth);
    EXPECT_NE(ImageAllocatePixels(image), nullptr);
    images.push_back(image);
    if (colours.empty()) return image;
    if (depth == 32) {
        for (i32 y = 0; y < height; ++y)
            for (i32 x = 0; x < width; ++x) {
                const u32 c = colours[static_cast<std::size_t>(y * width + x) % colours.size()];
                std::memcpy(image->pixels + y * image->stride + 4 * x, &c, 4);
            }
    } else {
        // Palette colours are not repeated: entries beyond those given keep their value, and
        // surplus colours are ignored.
        const std::size_t entries = depth == 4 ? 16 : 256;
        for (std::size_t i = 0; i < entries && i < colours.size(); ++i)
            std::memcpy(image->palette + 4 * i, &colours[i], 4);
    }
    return image;
}

i32 RasterTest::TakeErrorCode() {
    ErrorRecord error;
    ErrorGet(&error);
    return error.errorCode;
}

std::vector<u32> RasterTest::ReadBack(Raster* raster) {
    Image* image = ImageCreate(raster->width, raster->height, 32);
    ImageAllocatePixels(image);
    std::vector<u32> pixels;
    EXPECT_NE(ImageSetFromRaster(image, raster), nullptr);
    for (i32 y = 0; y < image->height; ++y)
        for (i32 x = 0; x < image->width; ++x) {
            u32 c;
            std::memcpy(&c, image->pixels + y * image->stride + 4 * x, 4);
            pixels.push_back(c);
        }
    ImageDestroy(image);
    return pixels;
}

D3DFORMAT RasterTest::ResourceFormat(Raster* raster) {
    auto* texture = static_cast<IDirect3DTexture8*>(D3D8RasterGetExt(raster)->resource);
    D3DSURFACE_DESC desc{};
    // A raster without a resource reports D3DFMT_UNKNOWN instead of failing.
    if (!texture || texture->GetLevelDesc(0, &desc) < 0) return D3DFMT_UNKNOWN;
    return desc.Format;
}
