/*
 * Fills images from rasters and rasters from images by calling through the engine's table of
 * device standard functions, where an empty slot counts as failure.
 */
#include "renderlib/src/imageraster.h"

#include "renderlib/src/engine.h"

namespace {

i32 Call(i32 function, void* out, void* inOut, i32 integer) {
    const DeviceStandardFunction call = engineInstance->stdFunc.function[function];
    return call ? call(out, inOut, integer) : 0;
}

}  // namespace

Image* ImageSetFromRaster(Image* image, Raster* raster) {
    if (!Call(StdFuncImageFromRaster, image, raster, 0)) return nullptr;
    if (raster->privateFlags & RasterPrivateGammaCorrected) image->flags |= ImageFlagGammaCorrected;
    return image;
}

Raster* RasterSetFromImage(Raster* raster, Image* image) {
    if (!Call(StdFuncRasterFromImage, raster, image, 0)) return nullptr;
    if (image->flags & ImageFlagGammaCorrected) raster->privateFlags |= RasterPrivateGammaCorrected;
    return raster;
}

Image* ImageFindRasterFormat(Image* image, i32 rasterType, i32* width, i32* height, i32* depth, i32* format) {
    Raster scratch{};
    // The device answers in a raster on the stack, so the four outputs stay untouched on failure.
    // The format word holds the format byte above the type: format 6 and type 4 give 0x0604.
    if (!Call(StdFuncImageFindRasterFormat, &scratch, image, rasterType)) return nullptr;
    *width = scratch.width;
    *height = scratch.height;
    *depth = scratch.depth;
    *format = (i32{scratch.format} << 8) | scratch.type;
    return image;
}
