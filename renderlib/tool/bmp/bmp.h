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

// Sizes of the bitmap layout the writer uses, by header kind; 0 for any
// other kind.
enum : i32 {
    BMPHeaderKindInfo = 1,  // 40-byte info header
    BMPHeaderKindCore = 2,  // 12-byte core header
};
u32 BMPFileHeaderSize(i32 kind);
u32 BMPInfoHeaderSize(i32 kind);
// File header and info header together.
u32 BMPHeaderSize(i32 kind);
// Bytes of a 24-bit row of that width, padded to a multiple of 4.
u32 BMPRowSize(i32 kind, i32 width);
