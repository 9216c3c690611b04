#pragma once
// The bodies of the span shader's shapes (see ff_span_shader.h).
#include "os/d3d8/ff_span_shader.h"

namespace ff {

FF_LANE void ShadeRow(const PixelSetup& p, const Plane& pl, i32 y, i32 x0, i32 x1, f32 fx0, f32 fy) {
    SpanShader<kAnyState>(p).Row(pl, y, x0, x1, fx0, fy, 0.0f);
}

template <u32 Key>
FF_LANE void TriangleWith(const PixelSetup& p, const TriangleSetup& t, RowBand band) {
    SpanShader<Key> shader(p);
    // With q the same everywhere (and not a zero, whose sign adding 0 * fx
    // or 0 * fy could change), every pixel's 1 / q is 1 / at.q.
    const Plane& pl = t.plane;
    const bool flat = pl.g.dx.qzf[0] == 0.0f && pl.g.dy.qzf[0] == 0.0f && pl.at.qzf[0] != 0.0f;
    const f32 flatW = flat ? 1.0f / pl.at.qzf[0] : 0.0f;
    WalkRows(p, t, band, [&](i32 y, i32 x0, i32 x1) __attribute__((always_inline)) {
        shader.Row(pl, y, x0, x1, static_cast<f32>(x0) - pl.ox, static_cast<f32>(y) - pl.oy, flatW);
    });
}

template <u32 Key>
void SpanShape<Key>::RasterSse2(const PixelSetup& p, const TriangleSetup& t, RowBand band) {
    TriangleWith<Key>(p, t, band);
}

template <u32 Key>
__attribute__((target("avx2"))) void SpanShape<Key>::RasterAvx2(const PixelSetup& p, const TriangleSetup& t,
                                                               RowBand band) {
    TriangleWith<Key>(p, t, band);
}

}  // namespace ff
