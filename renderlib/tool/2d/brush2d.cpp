/*
 * Allocates brushes from a free list and turns their four corner colours and texture coordinates
 * into a start value and a difference along each of two edges, so that a point's colour is start +
 * difference * t. The setters also keep the flags that tell whether there is a gradient or texture
 * coordinates. Brush2dOpen must succeed before brushes can be created, and Brush2dClose ends the
 * life of those still in use.
 */
#include "renderlib/tool/2d/brush2d.h"

#include "renderlib/src/texture.h"

namespace {

struct BrushModule {
    FreeListCreateParams params{16, 1};
    FreeList* brushes = nullptr;
};

BrushModule module;

// Widened before shifting, as alpha << 24 may not fit an int: alpha 255, red 1, green 2, blue 3
// give 0xFF010203.
u32 Pack(const RGBA& c) {
    return u32{c.alpha} << 24 | u32{c.red} << 16 | u32{c.green} << 8 | u32{c.blue};
}

void SetColour(f32* colour, const RGBA& c) {
    colour[0] = c.red;
    colour[1] = c.green;
    colour[2] = c.blue;
    colour[3] = c.alpha;
}

// to - from, per component.
void SetDelta(f32* delta, const RGBA& from, const RGBA& to) {
    delta[0] = static_cast<f32>(to.red) - from.red;
    delta[1] = static_cast<f32>(to.green) - from.green;
    delta[2] = static_cast<f32>(to.blue) - from.blue;
    delta[3] = static_cast<f32>(to.alpha) - from.alpha;
}

bool IsZero(const f32* v, int n) {
    for (int i = 0; i < n; ++i)
        if (v[i] != 0.0f) return false;
    return true;
}

// Each component's integer part, kept to a byte.
u32 Interpolate(const f32* colour, const f32* delta, f32 t) {
    u32 bytes[4];
    // Going through i32 keeps a negative sum defined. The fraction is dropped, so 0 to 255 at t =
    // 0.5 gives 127, and the mask wraps instead of clamping: 300 becomes 44.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<u32>(static_cast<i32>(colour[i] + delta[i] * t)) & 0xFFu;
    return bytes[3] << 24 | bytes[0] << 16 | bytes[1] << 8 | bytes[2];
}

// Releases just the texture, since the entry's memory goes with the list.
void FreeTexture(void* entry, void*) {
    auto* brush = static_cast<Brush2d*>(entry);
    if (brush->texture) TextureDestroy(brush->texture);
}

}  // namespace

void Brush2dSetFreeListCreateParams(i32 entriesPerBlock, i32 blocksToPreallocate) {
    module.params = {entriesPerBlock, blocksToPreallocate};
}

i32 Brush2dOpen() {
    module.brushes = FreeListCreateFromParams(sizeof(Brush2d), 16, &module.params, nullptr);
    return module.brushes ? 1 : 0;
}

void Brush2dClose() {
    if (!module.brushes) return;
    FreeListForAllUsed(module.brushes, FreeTexture, nullptr);
    FreeListDestroy(module.brushes);
    module.brushes = nullptr;
}

Brush2d* Brush2dCreate() {
    if (!module.brushes) return nullptr;
    auto* brush = static_cast<Brush2d*>(FreeListAlloc(module.brushes));
    if (!brush) return nullptr;
    *brush = Brush2d{};
    const RGBA white = {255, 255, 255, 255};
    Brush2dSetRGBA(brush, &white, &white, &white, &white);
    brush->halfWidth = 0.5f;
    brush->refCount = 1;
    return brush;
}

i32 Brush2dDestroy(Brush2d* brush) {
    // The list is checked before the brush is touched, as the brush's memory is gone once the list
    // is closed.
    if (!brush || !module.brushes) return 0;
    if (--brush->refCount > 0) return 0;
    if (brush->texture) TextureDestroy(brush->texture);
    FreeListFree(module.brushes, brush);
    return 1;
}

Brush2d* Brush2dSetRGBA(Brush2d* brush, const RGBA* c0, const RGBA* c1, const RGBA* c2, const RGBA* c3) {
    if (!brush || !c0 || !c1 || !c2 || !c3) return nullptr;
    SetColour(brush->colourA, *c3);
    SetDelta(brush->colourADelta, *c3, *c2);
    SetColour(brush->colourB, *c0);
    SetDelta(brush->colourBDelta, *c0, *c1);
    brush->packedColour = Pack(*c3);
    // Zero differences make each edge uniform, but the two edges may still differ: white corners 0
    // and 1 with red corners 2 and 3 need the last test.
    const bool same = IsZero(brush->colourADelta, 4) && IsZero(brush->colourBDelta, 4) && Pack(*c0) == Pack(*c3);
    brush->flags = same ? brush->flags & ~Brush2dFlagGradient : brush->flags | Brush2dFlagGradient;
    return brush;
}

Brush2d* Brush2dSetUV(Brush2d* brush, const Brush2dUV* uv0, const Brush2dUV* uv1, const Brush2dUV* uv2,
                      const Brush2dUV* uv3) {
    if (!brush || !uv0 || !uv1 || !uv2 || !uv3) return nullptr;
    brush->uvA = *uv3;
    brush->uvADelta = {uv2->u - uv3->u, uv2->v - uv3->v};
    brush->uvB = *uv0;
    brush->uvBDelta = {uv1->u - uv0->u, uv1->v - uv0->v};
    const f32 all[8] = {brush->uvA.u,      brush->uvA.v,      brush->uvADelta.u, brush->uvADelta.v,
                        brush->uvB.u,      brush->uvB.v,      brush->uvBDelta.u, brush->uvBDelta.v};
    // Coordinates that are all zero count as not set; four corners at 0.5 have zero differences
    // but still set the flag.
    brush->flags = IsZero(all, 8) ? brush->flags & ~Brush2dFlagUV : brush->flags | Brush2dFlagUV;
    return brush;
}

u32 Brush2dColourA(const Brush2d* brush, f32 t) {
    return (brush->flags & Brush2dFlagGradient) ? Interpolate(brush->colourA, brush->colourADelta, t)
                                                : brush->packedColour;
}

// The packed colour is corner 3's, which serves this edge too because a clear gradient flag means
// corner 0 has the same colour.
u32 Brush2dColourB(const Brush2d* brush, f32 t) {
    return (brush->flags & Brush2dFlagGradient) ? Interpolate(brush->colourB, brush->colourBDelta, t)
                                                : brush->packedColour;
}
