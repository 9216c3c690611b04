#pragma once
// One colour to and from one raster pixel. Colours are four bytes R, G, B, A;
// pixels are little-endian words in the layout of the raster's Direct3D 8
// format, chosen by the pixel-format field of the format word. Decoding does
// not copy high bits into the low ones.
#include "base/types.h"
#include "renderlib/src/plcore/color.h"

using D3D8PixelEncoder = u32 (*)(const RGBA* colour);

// Unknown pixel formats record 0x8000000D and give 0.
i32 D3D8RgbaToPixel(u32* pixel, const RGBA* colour, i32 format);
// A palettised format's pixel is the palette entry itself.
i32 D3D8PixelToRgba(RGBA* colour, u32 pixel, i32 format);
// The encoder for the format's pixel field, or null.
D3D8PixelEncoder D3D8PixelEncoderFor(i32 format);
