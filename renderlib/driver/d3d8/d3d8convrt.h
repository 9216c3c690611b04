#pragma once
// Pixels between images (4-, 8- or 32-bit, in system memory) and rasters (in
// Direct3D 8 formats): whole rasters into images and back, the raster format
// that suits an image, and texture sizes fitted to the device.
#include "base/types.h"

struct Image;
struct Raster;

// Level 0 of the raster into an image of its size: a 32-bit image from any
// raster, an 8-bit image from an 8-bit raster only.
i32 D3D8ImageFromRaster(Image* image, Raster* raster);
// The image into the raster's locked level (level 0 unless the caller locked
// another), resampled first when the sizes differ. 0 after a conversion
// error.
i32 D3D8RasterFromImage(Raster* raster, Image* image);
// The width, height, depth, type and format byte a raster of the type in
// bits 0-2 of the flags would get from the image.
i32 D3D8ImageFindRasterFormat(Raster* description, Image* image, i32 flags);
// A format word (pixel format and palette bits) that keeps what the image
// holds on this device and display.
i32 D3D8ImageChooseRasterFormat(const Image* image);
// Clamped to the device's largest texture, then rounded down to powers of two
// and made square as the device requires.
void D3D8TextureAdjustSize(i32* width, i32* height, i32 flags);
