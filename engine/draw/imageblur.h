#pragma once
// The filter images' pixel passes: pictures of 32-bit pixels of four 8-bit
// channels, every channel worked alike, each pass a plain loop over rows.
#include "base/types.h"

struct PixelRows {
    u8* pixels;
    i32 width;
    i32 height;
    i32 stride;  // bytes from a row to the next
};

// The source shrunk to the target's size: each target pixel is the mean of
// the 2 x 2 source pixels nearest the centre of the block it covers.
void ImageBlur_Shrink(const PixelRows& source, const PixelRows& target);
// One round of the blur on the picture: each pixel the mean of itself and
// its right, lower and lower right neighbours into work, then back each the
// mean of itself and its left, upper and upper left ones. Past an edge the
// other edge's pixels come in, as a wrapping texture's do.
void ImageBlur_Round(const PixelRows& picture, const PixelRows& work);
// Adds the picture over the target as a glow: each channel times the
// colour's (0xAARRGGBB), then times itself, scaled bilinearly to the
// target's size (wrapping at the edges), added to the target's and held at
// 255.
void ImageBlur_Glow(const PixelRows& picture, u32 colour, const PixelRows& target);
