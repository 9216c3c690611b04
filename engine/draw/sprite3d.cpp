/*
 * Loads texture strips as sprite materials and collects coloured quads that use them, to be drawn
 * later for each camera. Sprite3d_Draw computes world-space vertices at once and files them in a
 * draw list chosen by frame word, raster and states; Sprite3d_DrawLists then sends the matching
 * lists, one indexed call a list. Everything is kept in g_sprites, so Sprite3d_Init has to run
 * before a sprite can be loaded. Sprite3d_ResetFrame has to run once a frame, because drawing does
 * not give back the frame's quad allowance.
 */
#include "engine/draw/sprite3d.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/format.h"
#include "engine/core/blockpool.h"
#include "engine/core/filesys.h"
#include "engine/draw/colour.h"
#include "engine/draw/quadbatch.h"
#include "os/win32/debug.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"

namespace {

constexpr u32 kBatchQuads = 500;
constexpr u32 kPathChars = 260;

struct BlendStates {
    i16 src, dst, zWrite, zTest;
};

// Blend factors: 1 zero, 2 one, 4 inverse source colour, 5 source alpha,
// 6 inverse source alpha.
BlendStates BlendOf(i32 mode) {
    switch (mode) {
    case 0: return {2, 2, 0, 1};
    // Source times zero plus target times (1 - source): a white texel blackens the pixel, a black
    // one leaves it as it was.
    case 1: return {1, 4, 0, 1};
    case 2: return {5, 6, 0, 1};
    case 3: return {2, 2, 0, 0};
    case 5: return {5, 6, 1, 1};
    case 6: return {5, 6, 1, 0};
    // Mode 4 has no case of its own and ends here too: factors one and zero replace the pixel.
    default: return {2, 1, 1, 1};
    }
}

// Quads that can go out in one call. The raster is a bare pointer with no texture reference behind
// it, so the texture has to stay alive until the list is drawn or reset.
struct DrawList {
    const void* word;
    Raster* raster;
    i16 srcBlend, dstBlend, zWrite, zTest, cullMode;
    u32 quads;
    Im3DVertex vertices[4 * SPRITE3D_MAX_QUADS];
    u16 indices[6 * SPRITE3D_MAX_QUADS];
};

struct SpriteModule {
    BlockPool* pool;
    DrawList lists[SPRITE3D_MAX_LISTS];
    u32 listCount;
    u32 quadCount;  // sprite quads accepted this frame
};

SpriteModule g_sprites = {};

// Compares the states by value and not the sprite pointer, so a clone with unchanged states shares
// its original's list.
bool Matches(const DrawList& list, const void* word, const Sprite3d* s) {
    return list.word == word && list.raster == s->raster && list.srcBlend == s->srcBlend &&
           list.dstBlend == s->dstBlend && list.zWrite == s->zWrite && list.zTest == s->zTest &&
           list.cullMode == s->cullMode;
}

// Finds the list for this word and these states, or opens a new one. Null means that the matching
// list is full or that all the lists are taken; the caller then drops the quad.
DrawList* ListFor(const void* word, const Sprite3d* s) {
    for (u32 i = 0; i < g_sprites.listCount; ++i)
        if (Matches(g_sprites.lists[i], word, s))
            return g_sprites.lists[i].quads < SPRITE3D_MAX_QUADS ? &g_sprites.lists[i] : nullptr;
    if (g_sprites.listCount == SPRITE3D_MAX_LISTS) return nullptr;
    DrawList& list = g_sprites.lists[g_sprites.listCount++];
    list.word = word;
    list.raster = s->raster;
    list.srcBlend = s->srcBlend;
    list.dstBlend = s->dstBlend;
    list.zWrite = s->zWrite;
    list.zTest = s->zTest;
    list.cullMode = s->cullMode;
    // Slots are reused without being cleared: the zero count alone hides the old vertices and
    // indices.
    list.quads = 0;
    return &list;
}

struct V3 {
    f32 x, y, z;
};
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
bool Normalise(V3* v) {
    const f32 length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    // Written as a negated test so that a NaN length fails too; the vector is then left unchanged.
    if (!(length > 1e-6f)) return false;
    *v = {v->x / length, v->y / length, v->z / length};
    return true;
}

// Fills the gap with the last list, so the order of the lists changes and a loop must look at the
// same index again.
void RemoveList(u32 index) {
    DrawList& last = g_sprites.lists[--g_sprites.listCount];
    if (index != g_sprites.listCount) std::memcpy(&g_sprites.lists[index], &last, sizeof(DrawList));
}

}  // namespace

void Sprite3d_Init() {
    if (!g_sprites.pool) g_sprites.pool = BlockPool_Create(sizeof(Sprite3d), 0);
    g_sprites.listCount = g_sprites.quadCount = 0;
    QuadBatch_Create(kBatchQuads);
}

// The sprites go first: releasing them needs the pool, and Sprite3d_FreeAll also resets the quad
// batch, which must still exist then.
void Sprite3d_Shutdown() {
    Sprite3d_FreeAll();
    QuadBatch_Destroy();
    if (g_sprites.pool) BlockPool_Release(g_sprites.pool);
    g_sprites.pool = nullptr;
}

BlockPool* Sprite3d_GetPool() { return g_sprites.pool; }

Sprite3d* Sprite3d_LoadSprite(const char* textureName, const char* maskName, i32 frameHeight, i32 blendMode) {
    if (!g_sprites.pool || !textureName) return nullptr;
    char trace[kPathChars + 24];
    Fmt_Print(trace, sizeof trace, "Sprite3d_LoadSprite - %s", textureName);
    OutputDebugStringA(trace);
    auto* sprite = static_cast<Sprite3d*>(BlockPool_Alloc(g_sprites.pool));
    if (!sprite) return nullptr;
    ImageSetPath("");
    char name[kPathChars] = "", mask[kPathChars] = "";
    const char* resolved = Fs_ResolvePath(textureName, 0);
    // The buffer starts zeroed and the copy stops one short of its end, so a path that is too long
    // is cut but still terminated.
    if (resolved) std::strncpy(name, resolved, kPathChars - 1);
    if (maskName && maskName[0] && (resolved = Fs_ResolvePath(maskName, 0)))
        std::strncpy(mask, resolved, kPathChars - 1);
    Texture* texture = name[0] ? TextureRead(name, mask[0] ? mask : nullptr) : nullptr;
    // A frame height of 0 or less would divide by zero: such a strip is refused.
    if (!texture || !texture->raster || frameHeight <= 0 || texture->raster->height % frameHeight != 0) {
        if (texture) TextureDestroy(texture);
        // The block goes straight back to the pool, not through Sprite3d_Release, because its
        // texture field has not been written yet.
        BlockPool_Free(g_sprites.pool, sprite);
        return nullptr;
    }
    sprite->texture = texture;
    sprite->raster = texture->raster;
    sprite->width = static_cast<f32>(texture->raster->width);
    sprite->height = static_cast<f32>(texture->raster->height);
    // A raster 256 high with frameHeight 64 gives 4 frames and a frameStep of 0.25.
    sprite->frameCount = static_cast<i16>(texture->raster->height / frameHeight);
    sprite->frameStep = 1.0f / static_cast<f32>(sprite->frameCount);
    sprite->cullMode = 3;
    const BlendStates blend = BlendOf(blendMode);
    sprite->srcBlend = blend.src;
    sprite->dstBlend = blend.dst;
    sprite->zWrite = blend.zWrite;
    sprite->zTest = blend.zTest;
    return sprite;
}

Sprite3d* Sprite3d_Clone(const Sprite3d* sprite) {
    if (!sprite || !g_sprites.pool) return nullptr;
    auto* copy = static_cast<Sprite3d*>(BlockPool_Alloc(g_sprites.pool));
    if (!copy) return nullptr;
    *copy = *sprite;
    // Both sprites will call TextureDestroy on release, so the shared texture needs one more
    // reference.
    if (copy->texture) ++copy->texture->refCount;
    return copy;
}

void Sprite3d_Release(Sprite3d* sprite) {
    if (!sprite) return;
    if (sprite->texture) TextureDestroy(sprite->texture);
    BlockPool_Free(g_sprites.pool, sprite);
}

void Sprite3d_FreeAll() {
    if (g_sprites.pool)
        BlockPool_Iterate(
            g_sprites.pool,
            [](void* block, void*) -> u32 {
                // This frees the very block being visited, so BlockPool_Iterate has to allow that.
                Sprite3d_Release(static_cast<Sprite3d*>(block));
                return 0;
            },
            nullptr);
    Sprite3d_ResetFrame();
    QuadBatch_Reset();
}

void Sprite3d_Draw(const void* frameWord, const Sprite3d* sprite, const f32 position[3], const u8 rgba[4],
                   const f32 axis[3], f32 angle, const f32 size[2], u32 frameIndex) {
    // The limit covers all lists together. No list can hold more quads than quadCount, so it also
    // keeps the vertex and index arrays within bounds.
    if (!sprite || g_sprites.quadCount >= SPRITE3D_MAX_QUADS) return;
    V3 up = {axis[0], axis[1], axis[2]};
    // Checked before ListFor, so a quad without a usable axis does not take up a list.
    if (!Normalise(&up)) return;
    // right = z x axis; an axis along z takes (0, 1, 0), the right of an
    // axis turned a hair toward +x, so the quad keeps its face.
    V3 right = Cross({0.0f, 0.0f, 1.0f}, up);
    if (!Normalise(&right)) right = {0.0f, 1.0f, 0.0f};
    DrawList* list = ListFor(frameWord, sprite);
    if (!list) return;
    if (frameIndex >= static_cast<u32>(sprite->frameCount)) frameIndex = 0;
    const f32 c = std::cos(angle), s = std::sin(angle);
    static constexpr f32 kCornerX[4] = {-0.5f, 0.5f, -0.5f, 0.5f};
    static constexpr f32 kCornerY[4] = {0.5f, 0.5f, -0.5f, -0.5f};
    static constexpr f32 kU[4] = {0.01f, 0.99f, 0.01f, 0.99f};
    static constexpr f32 kV[4] = {0.01f, 0.01f, 0.99f, 0.99f};
    const Colour colour = Colour_MakeARGB(rgba[3], rgba[0], rgba[1], rgba[2]);
    const u32 first = 4 * list->quads;
    for (u32 i = 0; i < 4; ++i) {
        const f32 x0 = kCornerX[i] * size[0], y0 = kCornerY[i] * size[1];
        // Turns the scaled corner from right toward up. With size (2, 1) and a quarter turn,
        // corner 0 goes from (-1, 0.5) to (-0.5, -1).
        const f32 x = c * x0 - s * y0, y = s * x0 + c * y0;
        Im3DVertex& v = list->vertices[first + i];
        v.position = {position[0] + right.x * x + up.x * y, position[1] + right.y * x + up.y * y,
                      position[2] + right.z * x + up.z * y};
        v.normal = {0.0f, 0.0f, 0.0f};
        v.colour = colour;
        v.u = kU[i];
        // Frame 2 of 4 runs from 2.01 * 0.25 = 0.5025 to 2.99 * 0.25 = 0.7475; the 0.01 inset
        // keeps filtering from reaching far into the neighbouring frames.
        v.v = (kV[i] + static_cast<f32>(frameIndex)) * sprite->frameStep;
    }
    u16* index = &list->indices[6 * list->quads];
    const u16 b = static_cast<u16>(first);
    // Two triangles with the same winding, so culling treats both halves alike. The third quad of
    // a list starts at vertex 8 and gets 8, 9, 10, 9, 11, 10.
    const u16 six[6] = {b,
                        static_cast<u16>(b + 1),
                        static_cast<u16>(b + 2),
                        static_cast<u16>(b + 1),
                        static_cast<u16>(b + 3),
                        static_cast<u16>(b + 2)};
    std::memcpy(index, six, sizeof(six));
    ++list->quads;
    ++g_sprites.quadCount;
}

void Sprite3d_DrawLists(const void* frameWord) {
    if (g_sprites.listCount == 0) return;
    RenderStateSet(RenderStateTextureFilter, 2);
    RenderStateSet(RenderStateZTestEnable, 0);
    RenderStateSet(RenderStateVertexAlphaEnable, 1);
    for (u32 i = 0; i < g_sprites.listCount;) {
        DrawList& list = g_sprites.lists[i];
        // Another camera's list is left for that camera's own call.
        if (list.word && list.word != frameWord) {
            ++i;
            continue;
        }
        RenderStateSet(RenderStateTextureRaster, reinterpret_cast<std::uintptr_t>(list.raster));
        RenderStateSet(RenderStateSrcBlend, static_cast<std::uintptr_t>(list.srcBlend));
        RenderStateSet(RenderStateDestBlend, static_cast<std::uintptr_t>(list.dstBlend));
        RenderStateSet(RenderStateZWriteEnable, static_cast<std::uintptr_t>(list.zWrite));
        RenderStateSet(RenderStateZTestEnable, static_cast<std::uintptr_t>(list.zTest));
        RenderStateSet(RenderStateCullMode, static_cast<std::uintptr_t>(list.cullMode));
        // Only quads that replace the pixel (destination factor zero) are fogged; on an additive
        // quad the fog colour would be added to the picture.
        RenderStateSet(RenderStateFogEnable, list.dstBlend == 1 ? 1 : 0);
        // When the transform fails the quads are not drawn, yet a list with a word is still
        // removed below.
        if (list.quads && Im3DTransform(list.vertices, 4 * list.quads, nullptr, Im3DVertexUV)) {
            Im3DRenderIndexedPrimitive(PrimTypeTriList, list.indices, static_cast<i32>(6 * list.quads));
            Im3DEnd();
        }
        // A list for every view stays until the frame is reset.
        if (list.word)
            RemoveList(i);
        else
            ++i;
    }
}

// Lists still waiting for their camera are dropped here as well.
void Sprite3d_ResetFrame() {
    g_sprites.listCount = 0;
    g_sprites.quadCount = 0;
}
