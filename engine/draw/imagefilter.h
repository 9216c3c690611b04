#pragma once
// Filter images: a viewport's picture copied into an image raster and
// blurred on two work rasters by a parallel camera.
#include "base/types.h"

struct ImageQuad;

// The image raster of the source's size and, with a level of 1 or more, the
// filter camera and work rasters; 0 when a part cannot be made.
u32 ImageFilter_Create(ImageQuad* image, u32 level);
// Copies the source's picture and blurs it when the filter exists.
void ImageFilter_Run(ImageQuad* image);
// The filter camera, its frame and the work rasters.
void ImageFilter_Destroy(ImageQuad* image);
