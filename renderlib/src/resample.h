#pragma once
// Resizing of 32-bit images with an area-averaging filter: each destination
// pixel is the mean of the source area it covers, partly covered source
// pixels weighted by the covered fraction.
#include "renderlib/src/image.h"

// Both 32-bit with pixels. The destination gains the source's
// gamma-corrected flag.
Image* ImageResampleInto(Image* destination, const Image* source);
// A new 32-bit image of the size; a palettised source is expanded first.
Image* ImageResample(const Image* image, i32 width, i32 height);
