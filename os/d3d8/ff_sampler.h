#pragma once
// Texture sampling: point and bilinear filters, point and linear mip
// selection, wrap, mirror, clamp and border addressing.
#include "os/d3d8/ff_format.h"
#include "os/d3d8/ff_state.h"

namespace ff {

struct Sampler {
    const Surface* level;
    u32 levelCount;
    u32 addressU, addressV;
    v4f border;
    bool magLinear, minLinear;
    u32 mip;       // TEXF_NONE, TEXF_POINT or TEXF_LINEAR
    bool needLod;  // the level of detail changes the result
    f32 width, height;  // of the largest level
};

// Fills a sampler from a stage's states; false when the texture has no level
// or a format the pipeline does not read.
bool PrepareSampler(const Texture& tex, const u32* tss, Sampler& out);

// Samples at (u, v) with lod = log2 of the texels covered per pixel.
v4f SampleTexture(const Sampler& s, f32 u, f32 v, f32 lod);

// log2 of x > 0, with a linear mantissa: monotonic and exact at powers of 2.
inline f32 FastLog2(f32 x) {
    u32 bits;
    __builtin_memcpy(&bits, &x, 4);
    f32 e = static_cast<f32>(static_cast<i32>(bits >> 23) - 127);
    return e + FloatFromBits((bits & 0x007FFFFFu) | 0x3F800000u) - 1.0f;
}

}  // namespace ff
