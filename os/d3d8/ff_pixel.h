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
    bool dither;       // ordered dithering into a 16-bit format

    u8* depth;  // null: no depth or stencil buffer to test or write
    i32 depthPitch;
    u32 depthBytes, depthShift;
    f64 depthMax;
    bool depthTest;  // false: every pixel passes the depth test
    u32 depthMask;   // passing outcomes: bit 0 less, bit 1 equal, bit 2 greater
    bool depthWrite;

    // Stencil values are the low bits of each depth word.
    bool stencil;
    u32 stencilMax;  // all stencil bits set
    u32 stencilMask, stencilRef, stencilWriteMask;
    u32 stencilFunc;  // passing outcomes of ref against the stored value, as depthMask
    u32 stencilFail, stencilZFail, stencilPass;  // D3DSTENCILOP_ values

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

// A primitive's values across the target: at the pixel (x, y) they are
// at + dx * (x - ox) + dy * (y - oy).
struct Plane {
    Interp at;
    Gradients g;
    f32 ox, oy;
};

// Shades pixels x0 <= x < x1 of row y of a line or point (ff_span.cpp;
// triangles go through RasterTriangle). The first pixel is fx0 pixels right
// of and fy below the plane's origin, each further one a pixel right of the
// last.
void ShadeSpan(const PixelSetup& p, const Plane& plane, i32 y, i32 x0, i32 x1, f32 fx0, f32 fy);

}  // namespace ff
