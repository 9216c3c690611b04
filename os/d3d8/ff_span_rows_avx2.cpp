// The span shader's single rows of any state, for AVX2.
#include "os/d3d8/ff_span_shape.h"

namespace ff {

__attribute__((target("avx2"))) void ShadeRowAvx2(const PixelSetup& p, const Plane& pl, i32 y, i32 x0, i32 x1,
                                                  f32 fx0, f32 fy) {
    ShadeRow(p, pl, y, x0, x1, fx0, fy);
}

}  // namespace ff
