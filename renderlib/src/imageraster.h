#pragma once
// Pixels between images and rasters, through the device's standard functions.
#include "renderlib/src/image.h"
#include "renderlib/src/raster.h"

// The gamma-corrected mark travels with the pixels.
Image* ImageSetFromRaster(Image* image, Raster* raster);
Raster* RasterSetFromImage(Raster* raster, Image* image);
// The size, depth and format word the device would give a raster of the type
// made from the image.
Image* ImageFindRasterFormat(Image* image, i32 rasterType, i32* width, i32* height, i32* depth, i32* format);
