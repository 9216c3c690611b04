#pragma once
// Per-pixel work: depth test, texture stages, alpha test, fog, blending and
// the writes to the colour and depth targets.
#include "os/d3d8/ff_fog.h"
#include "os/d3d8/ff_sampler.h"
#include "os/d3d8/ff_state.h"

namespace ff {

// Values interpolated across a primitive, each multiplied by q = 1/w except
// the depth, which is linear on screen.
struct Interp {
    v4f qzf;  // q, depth, fog * q, 0
    v4f col;  // diffuse (b, g, r, a) * q
    v4f tex;  // (u0, v0, u1, v1) * q
};

struct Gradients {
    Interp dx, dy;
};

struct StageSetup {
    u32 colorOp, alphaOp;
    u32 colorArg[3], alphaArg[3];  // arg0, arg1, arg2: D3DTA_DIFFUSE .. D3DTA_TFACTOR
    bool sameAlpha;                // the alpha operation repeats the colour one
    bool textured;                 // a texture is bound and read
    Sampler sampler;
};

enum : u32 { PIXEL_FOG_NONE, PIXEL_FOG_VERTEX, PIXEL_FOG_TABLE };

struct PixelSetup {
    // Scissor: pixels x0 <= x < x1, y0 <= y < y1 may be written.
    i32 x0, y0, x1, y1;
    f32 depthScale, depthOffset;  // depth = offset + scale * z / w
    u32 cull;
    bool flat;

    u8* color;
    i32 colorPitch;
    u32 colorFormat, colorBytes;
    u32 colorAlphaOr;  // 0xFF000000 for a 32-bit format without alpha

    u8* depth;  // null: no depth test or write
    i32 depthPitch;
    u32 depthBytes, depthShift;
    f64 depthMax;
    u32 depthMask;  // passing outcomes: bit 0 less, bit 1 equal, bit 2 greater
    bool depthWrite;

    bool alphaTest;
    u32 alphaMask, alphaRef;
    bool blend;
    u32 srcBlend, dstBlend;

    u32 fog;
    FogParams tableFog;
    v4f fogColor;

    u32 stageCount;
    StageSetup stage[kBlendStages];
    v4f tfactor;
};

// Fills the pixel state for a draw; false when the render target cannot be
// drawn to.
bool PreparePixels(const State& s, PixelSetup& out);

constexpr i32 kBatchPixels = 64;

// Pixels of one primitive waiting to be shaded: the primitive's values at
// (originX, originY) with their gradients, and the pixels' positions.
struct PixelBatch {
    Gradients gradients;
    Interp origin;
    f32 originX, originY;
    i32 count;
    i32 x[kBatchPixels], y[kBatchPixels];
    f32 dx[kBatchPixels], dy[kBatchPixels];  // from the origin
};

// Shades the batch's pixels and empties it.
void ShadeBatch(const PixelSetup& p, PixelBatch& b);

// Adds pixels x0 <= x < x1 of row y, shading whenever the batch fills.
inline void AddSpan(const PixelSetup& p, PixelBatch& b, i32 y, i32 x0, i32 x1) {
    const f32 fy = static_cast<f32>(y) - b.originY;
    for (i32 x = x0; x < x1; ++x) {
        b.x[b.count] = x;
        b.y[b.count] = y;
        b.dx[b.count] = static_cast<f32>(x) - b.originX;
        b.dy[b.count] = fy;
        if (++b.count == kBatchPixels) ShadeBatch(p, b);
    }
}

}  // namespace ff
