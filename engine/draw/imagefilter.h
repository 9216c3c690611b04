#pragma once
// Filter images: a viewport's picture copied into an image raster, or
// shrunk and blurred into a small texture raster by loops over its pixels.
#include "base/types.h"

struct ImageQuad;

// The image raster and, with a level of 1 or more, the work raster of the
// source's size divided by 2^(level - 1); 0 when a part cannot be made.
u32 ImageFilter_Create(ImageQuad* image, u32 level);
// Copies the source's picture, or shrinks and blurs it when the filter
// exists; with glow the blurred picture is then added over the source's as
// the glow blend in the image's colour draws it.
void ImageFilter_Run(ImageQuad* image, bool glow);
// The work raster.
void ImageFilter_Destroy(ImageQuad* image);
