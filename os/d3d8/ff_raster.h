#pragma once
// Scan conversion of clipped primitives. Pixel centres lie on integer
// coordinates; triangles follow the top-left rule on positions snapped to
// 1/256 pixel, so triangles that share an edge never both cover a pixel.
#include "os/d3d8/ff_edges.h"
#include "os/d3d8/ff_pixel.h"
#include "os/d3d8/ff_tnl.h"

namespace ff {

constexpr i32 kSubPixelBits = 8;

// A vertex after the perspective divide, on the target.
struct ScreenVertex {
    i32 X, Y;  // snapped to 1/256 pixel
    f32 x, y;
    Interp a;
};

// False when the vertex has no usable screen position (outside the guard
// band, or not a number).
bool ToScreen(const PixelSetup& p, const Vtx& v, ScreenVertex& out);

// The vertex with color (not multiplied by q) in place of its own.
inline ScreenVertex WithColor(ScreenVertex v, v4f color) {
    v.a.col = color * Splat(v.a.qzf[0]);
    return v;
}

// False when the triangle is culled or covers no row of the scissor.
bool SetupTriangle(const PixelSetup& p, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                   TriangleSetup& out);

// Draws the triangle's rows of the band (ff_span.cpp: rows are walked and
// shaded in one piece).
void RasterTriangle(const PixelSetup& p, const TriangleSetup& t, RowBand band);

// A one-pixel-wide line stepping along its longer axis, from the pixel of a
// to the pixel of b, that last one only when lastPixel is set.
void RasterLine(const PixelSetup& p, const ScreenVertex& a, const ScreenVertex& b, bool lastPixel);

void RasterPoint(const PixelSetup& p, const ScreenVertex& a);

}  // namespace ff
