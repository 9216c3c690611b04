#pragma once
// 2D brushes: the colours and texture coordinates of the four corners of
// what they draw, an optional texture and the stroke's half width. Corners 0
// and 1 run along one edge of a stroke (start, end), corners 3 and 2 along
// the other; for text, 0 and 1 are the bottom left and right, 3 and 2 the
// top.
#include "base/types.h"
#include "renderlib/src/plcore/color.h"

struct Texture;

enum : u32 {
    Brush2dFlagGradient = 0x1,  // the corner colours differ
    Brush2dFlagUV = 0x2,        // texture coordinates are set
};

struct Brush2dUV {
    f32 u;
    f32 v;
};

struct Brush2d {
    f32 colourA[4];  // corner 3, RGBA 0..255
    Brush2dUV uvA;
    f32 colourADelta[4];  // corner 2 minus corner 3
    Brush2dUV uvADelta;
    f32 colourB[4];  // corner 0
    Brush2dUV uvB;
    f32 colourBDelta[4];  // corner 1 minus corner 0
    Brush2dUV uvBDelta;
    u32 packedColour;  // corner 3 as an immediate-mode vertex colour (ARGB)
    u32 flags;
    Texture* texture;  // released with the brush
    f32 halfWidth;
    i32 refCount;
};

Brush2d* Brush2dCreate();
// Drops a reference: 1 when the brush was freed.
i32 Brush2dDestroy(Brush2d* brush);
Brush2d* Brush2dSetRGBA(Brush2d* brush, const RGBA* c0, const RGBA* c1, const RGBA* c2, const RGBA* c3);
// The game does not call it; part of the toolkit's interface.
Brush2d* Brush2dSetUV(Brush2d* brush, const Brush2dUV* uv0, const Brush2dUV* uv1, const Brush2dUV* uv2,
                      const Brush2dUV* uv3);

// The vertex colour of a point a fraction t along edge A (corners 3 to 2) or
// edge B (corners 0 to 1); the packed colour without a gradient.
u32 Brush2dColourA(const Brush2d* brush, f32 t);
u32 Brush2dColourB(const Brush2d* brush, f32 t);

// The brush list's entries per block and blocks made at open (16 and 1), for
// the next open. Only tests set them: the game keeps the defaults, as the
// list grows by blocks when it fills.
void Brush2dSetFreeListCreateParams(i32 entriesPerBlock, i32 blocksToPreallocate);
i32 Brush2dOpen();
void Brush2dClose();
