#pragma once
// Raster formats on the Direct3D 8 device: the table from the pixel-format
// field (bits 8-11 of the format word) to the Direct3D 8 format, and the
// choice of a format the device supports for a raster type and a request.
#include "base/types.h"
#include "os/d3d8/d3d8.h"

struct Raster;

struct D3D8RasterFormatRow {
    D3DFORMAT format;  // D3DFMT_UNKNOWN: none
    i32 depth;
    bool alpha;
};

constexpr i32 D3D8RasterFormatRows = 11;

// The row of the format word's pixel field; null past the table.
const D3D8RasterFormatRow* D3D8RasterFormatRowOf(i32 format);
// The Direct3D 8 format of a raster's format word (D3DFMT_P8 when palettised).
D3DFORMAT D3D8RasterD3DFormat(i32 format);
// The row index << 8; an unknown format records 0x8000000D and gives 0.
i32 D3D8FormatToRasterFormat(D3DFORMAT format);

// The depth buffer's bits (16 or 32), from the device's depth-stencil format.
i32 D3D8ZBufferDepth();

// Bits 8-15 of the format word completed for the type in bits 0-2.
i32 D3D8RasterChooseFormat(i32 format);
// Type, creation flags, format byte and depth of the raster from the word.
i32 D3D8RasterSetFormat(Raster* raster, i32 format);
