#pragma once
// Scan conversion of clipped primitives. Pixel centres lie on integer
// coordinates; triangles follow the top-left rule on positions snapped to
// 1/256 pixel, so triangles that share an edge never both cover a pixel.
// Rows are handed out in strips, so that several threads can draw the same
// primitives into separate rows with the same result as one.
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

// The rows one drawer owns: strips of kStripRows rows, every count-th
// strip starting with strip index.
constexpr i32 kStripRows = 8;
struct RowBand {
    i32 index, count;
};
constexpr RowBand kAllRows{0, 1};

// A triangle ready to be drawn row by row.
struct TriangleSetup {
    Plane plane;
    i32 yStart, yEnd;  // rows that may hold pixels, cut to the scissor
    // Edge functions: pixel x of row y is inside every edge where
    // k + dk * (y - yStart) + a * x >= 0. From one row to the next the
    // crossing moves by step pixels, or one more.
    struct Edge {
        i64 k, dk, a;
        f64 inverse;  // 1 / a
        i64 step;
    } edge[3];
    // Left edges (a > 0) come first, then right ones (a < 0); horizontal
    // edges are left out, as the rows already stop at them.
    i32 lefts, rights;
};

// False when the triangle is culled or covers no row of the scissor.
bool SetupTriangle(const PixelSetup& p, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                   TriangleSetup& out);

void RasterTriangle(const PixelSetup& p, const TriangleSetup& t, RowBand band);

// A one-pixel-wide line stepping along its longer axis, from the pixel of a
// to the pixel of b, that last one only when lastPixel is set.
void RasterLine(const PixelSetup& p, const ScreenVertex& a, const ScreenVertex& b, bool lastPixel);

void RasterPoint(const PixelSetup& p, const ScreenVertex& a);

}  // namespace ff
