#pragma once
// Scan conversion of clipped primitives. Pixel centres lie on integer
// coordinates; triangles follow the top-left rule on positions snapped to
// 1/16 pixel, so triangles that share an edge never both cover a pixel.
#include "os/d3d8/ff_pixel.h"
#include "os/d3d8/ff_tnl.h"

namespace ff {

// flat, when given, is the colour of the whole primitive.
void RasterTriangle(const PixelSetup& p, const Vtx& a, const Vtx& b, const Vtx& c, const v4f* flat);

// A one-pixel-wide line stepping along its longer axis, from the pixel of a
// to the pixel of b, that last one only when lastPixel is set.
void RasterLine(const PixelSetup& p, const Vtx& a, const Vtx& b, bool lastPixel, const v4f* flat);

void RasterPoint(const PixelSetup& p, const Vtx& a);

}  // namespace ff
