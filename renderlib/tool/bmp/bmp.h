#pragma once
// Windows bitmap files: read into images (1-, 4- and 8-bit palettised, 15-,
// 16-, 24- and 32-bit direct colour, uncompressed or 8-bit run-length;
// bottom-up or top-down), written as 24-bit bitmaps.
#include "renderlib/src/image.h"

constexpr i32 BMPModuleId = 0x19D;

Image* BMPImageRead(const char* fileName);
// Null when the file cannot be opened or written, or the image has no
// 4-, 8- or 32-bit pixels.
Image* BMPImageWrite(Image* image, const char* fileName);
