#pragma once
// The raster context 2D drawing and raster operations work in, its clears,
// and rendering one raster into it.
#include "base/types.h"

struct Raster;
struct RasterRect;

i32 D3D8RasterSetContext(Raster* raster);
Raster* D3D8RasterGetContext();

// The rectangle is relative to the context (a sub-raster's own position is
// added). 0x8000000D for a type that cannot be cleared.
i32 D3D8RasterClearRect(const RasterRect* rect, u32 pixelValue);
// The whole context.
i32 D3D8RasterClear(u32 pixelValue);

// The raster into the context at the rectangle: copied when the formats
// match and no scaling is asked, else drawn as a textured rectangle (into a
// camera or camera texture), blended by its alpha when asked.
i32 D3D8RasterRender(Raster* raster, const RasterRect* rect, bool scaled, bool blended);
