// The span shader's entry points: the shape of a draw picks its compiled
// rasteriser, and the processor picks SSE2 or AVX2 at start.
#include <array>
#include <utility>

#include "os/d3d8/ff_span_shader.h"

namespace ff {

namespace {

const bool kAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

using RasterFn = void (*)(const PixelSetup&, const TriangleSetup&, RowBand);
constexpr u32 kShapes = kFixedKeys + 1;

// The rasterisers by shape: kAnyState first, then the fixed keys in order.
template <u32... I>
constexpr std::array<RasterFn, kShapes> Shapes(bool avx2, std::integer_sequence<u32, I...>) {
    return {avx2 ? &SpanShape<kAnyState>::RasterAvx2 : &SpanShape<kAnyState>::RasterSse2,
            (avx2 ? &SpanShape<FixedKey(I)>::RasterAvx2 : &SpanShape<FixedKey(I)>::RasterSse2)...};
}

const std::array<RasterFn, kShapes> kRasters = Shapes(kAvx2, std::make_integer_sequence<u32, kFixedKeys>{});

}  // namespace

void ShadeSpan(const PixelSetup& p, const Plane& plane, i32 y, i32 x0, i32 x1, f32 fx0, f32 fy) {
    (kAvx2 ? ShadeRowAvx2 : ShadeRowSse2)(p, plane, y, x0, x1, fx0, fy);
}

void RasterTriangle(const PixelSetup& p, const TriangleSetup& t, RowBand band) {
    const u32 key = KeyOf(p);
    kRasters[key == kAnyState ? 0 : 1 + (key >> 1)](p, t, band);
}

}  // namespace ff
