#pragma once
// Decoding DXT-compressed pixels (4 x 4 texel blocks, row by row) into
// 32-bit pixels, four bytes R, G, B, A a texel, for devices that cannot
// sample them. Partial blocks at the right and bottom edges are decoded and
// clipped to the image.
#include <cstddef>

#include "base/types.h"

// Bytes of a level's blocks: 8 a block for DXT1, 16 for DXT2 to DXT5
// (compression 1 to 5); 0 for another compression.
std::size_t DxtLevelBytes(i32 width, i32 height, i32 compression);

// 1 when some texel came out transparent.
i32 DxtDecodeDxt1(i32 width, i32 height, u8* pixels, const u8* blocks);
// DXT2 and DXT3: explicit 4-bit alpha.
i32 DxtDecodeDxt3(i32 width, i32 height, u8* pixels, const u8* blocks);
// DXT4 and DXT5: interpolated alpha.
i32 DxtDecodeDxt5(i32 width, i32 height, u8* pixels, const u8* blocks);
