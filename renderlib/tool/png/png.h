#pragma once
// PNG files through libpng: read into images (palette files of up to 8 bits
// as palettised images, grey as an 8-bit image with a grey-ramp palette, the
// rest as 32-bit RGBA; 16-bit samples reduced to 8), written as palette
// (4- and 8-bit images) or RGBA (32-bit) files.
#include "renderlib/src/image.h"

constexpr i32 PNGModuleId = 0x10D;

// Null, with an error recorded, for a missing, truncated or corrupted file.
Image* PNGImageRead(const char* fileName);
// Null when the image has no 4-, 8- or 32-bit pixels or the file cannot be
// written; with a null image or file name nothing is written and the image
// argument is returned. Every failure records an error.
Image* PNGImageWrite(Image* image, const char* fileName);
