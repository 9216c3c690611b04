#include "engine/draw/imagefilter.h"

#include "engine/draw/camera.h"
#include "engine/draw/image.h"
#include "engine/draw/imageblur.h"
#include "renderlib/src/raster.h"

// The documented filter draws its passes as screen strips through a
// parallel camera onto two camera textures of the work size, and then the
// blur back into an image raster of the full size, which the glow draws
// over the view again. Here the passes are loops over the pixels of the
// locked rasters: the view is shrunk into the image raster, which keeps the
// work size, blurred there with one work raster, and the glow is added
// while the view is still locked. The device's textured strips cost about
// thirty cycles a pixel; drawn that way the passes took more time than the
// rest of a race frame. The blurred picture, scaled up once instead of
// twice, looks the same.

namespace {

constexpr u32 kBlurRounds = 8;
constexpr i32 kPixelBits = 32;

PixelRows Locked(Raster* raster, i32 mode) {
    u8* pixels = RasterLock(raster, 0, mode);
    if (!pixels) return PixelRows{};
    return PixelRows{pixels, raster->width, raster->height, raster->stride};
}

Raster* WorkRaster(u32 width, u32 height) {
    return RasterCreate(static_cast<i32>(width), static_cast<i32>(height), kPixelBits,
                        RasterTypeTexture | RasterFormat8888);
}

void Blur(ImageQuad* image, Raster* view, bool glow) {
    Raster* picture = image->rasters[0];
    const PixelRows source = Locked(view, RasterLockRead | (glow ? RasterLockWrite : 0));
    if (!source.pixels) return;
    const PixelRows blurred = Locked(picture, RasterLockRead | RasterLockWrite);
    const PixelRows work = blurred.pixels ? Locked(image->filterRasterA, RasterLockRead | RasterLockWrite) : PixelRows{};
    if (work.pixels) {
        ImageBlur_Shrink(source, blurred);
        for (u32 i = 0; i < kBlurRounds; ++i) ImageBlur_Round(blurred, work);
        if (glow) ImageBlur_Glow(blurred, image->colour, source);
    }
    if (work.pixels) RasterUnlock(image->filterRasterA);
    if (blurred.pixels) RasterUnlock(picture);
    RasterUnlock(view);
}

}  // namespace

u32 ImageFilter_Create(ImageQuad* image, u32 level) {
    if (level == 0) {
        image->rasters[0] =
            RasterCreate(static_cast<i32>(image->width), static_cast<i32>(image->height), 0, RasterTypeCameraTexture);
        return image->rasters[0] ? 1 : 0;
    }
    // The loops read and write 32-bit pixels only.
    if (image->source->colourRaster->depth != kPixelBits) return 0;
    const u32 shift = level - 1 < 31 ? level - 1 : 31;
    image->filterWidth = image->width >> shift ? image->width >> shift : 1;
    image->filterHeight = image->height >> shift ? image->height >> shift : 1;
    image->rasters[0] = WorkRaster(image->filterWidth, image->filterHeight);
    image->filterRasterA = WorkRaster(image->filterWidth, image->filterHeight);
    return image->rasters[0] && image->filterRasterA ? 1 : 0;
}

void ImageFilter_Run(ImageQuad* image, bool glow) {
    Raster* view = image->source->colourRaster;
    if (!image->rasters[0] || !view) return;
    // A camera update may not hold another: the main camera's pauses.
    const u32 mainOpen = Camera_IsUpdating();
    if (mainOpen) Camera_BeginMain(0);
    if (image->filterRasterA) {
        Blur(image, view, glow);
    } else if (RasterPushContext(image->rasters[0])) {
        RasterRender(view, 0, 0);
        RasterPopContext();
    }
    if (mainOpen) Camera_BeginMain(1);
}

void ImageFilter_Destroy(ImageQuad* image) {
    if (image->filterRasterA) RasterDestroy(image->filterRasterA);
    image->filterRasterA = nullptr;
}
