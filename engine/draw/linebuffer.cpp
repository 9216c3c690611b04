/*
 * Collects coloured line segments as vertex pairs and draws them in up to two line-list calls.
 * Each added line goes to the depth-tested or the overlay list by its flag, and drawing empties
 * both lists, so lines must be added again for every frame that shows them. A disabled buffer
 * still takes lines until its lists are full.
 */
#include "engine/draw/linebuffer.h"

#include <cstdlib>

#include "renderlib/src/pipe/p2/immediate.h"

namespace {

// Packs alpha, red, green and blue from the high byte down, clamping each to 0..255 and dropping
// fractions: {255, 128, 0, 255} gives 0xFFFF8000.
u32 ColourWord(const f32* rgba) {
    if (!rgba) return 0xFFFFFFFFu;
    const auto byte = [](f32 v) -> u32 { return v > 0.0f ? (v < 255.0f ? static_cast<u32>(v) : 255u) : 0u; };
    return byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]);
}

void DrawList(Im3DVertex* vertices, u32 count, u32 depth) {
    if (count == 0) return;
    RenderStateSet(RenderStateZTestEnable, depth);
    RenderStateSet(RenderStateZWriteEnable, depth);
    // The end call belongs to a successful transform only, so it stays inside this branch.
    if (Im3DTransform(vertices, count, nullptr, 0)) {
        Im3DRenderPrimitive(PrimTypeLineList);
        Im3DEnd();
    }
}

}  // namespace

LineBuffer* LineBuffer_Create(u32 n, u32 m) {
    auto* buffer = static_cast<LineBuffer*>(std::calloc(1, sizeof(LineBuffer)));
    if (!buffer) return nullptr;
    buffer->capacity = 2 * n;
    buffer->overlayCapacity = 2 * m;
    // The spare vertex keeps the request above zero bytes when n is 0; calloc may return null for
    // zero bytes, which would look like a failure below.
    buffer->vertices = static_cast<Im3DVertex*>(std::calloc(2 * n + 1, sizeof(Im3DVertex)));
    buffer->overlay = static_cast<Im3DVertex*>(std::calloc(2 * m + 1, sizeof(Im3DVertex)));
    buffer->enabled = 1;
    if (!buffer->vertices || !buffer->overlay) {
        LineBuffer_Destroy(buffer);
        return nullptr;
    }
    return buffer;
}

void LineBuffer_Destroy(LineBuffer* buffer) {
    if (!buffer) return;
    std::free(buffer->vertices);
    std::free(buffer->overlay);
    std::free(buffer);
}

void LineBuffer_AddLine(LineBuffer* buffer, const f32 from[3], const f32 to[3], const f32 colourFrom[4],
                        const f32 colourTo[4], u8 flags) {
    if (!buffer) return;
    const bool depth = flags & LINEBUFFER_DEPTH_TESTED;
    Im3DVertex* list = depth ? buffer->vertices : buffer->overlay;
    u32& count = depth ? buffer->count : buffer->overlayCount;
    // A line needs both its vertices, so it is dropped whole. With n = 1 the capacity is 2: the
    // first line fits (0 + 2), the second (2 + 2) does not.
    if (count + 2 > (depth ? buffer->capacity : buffer->overlayCapacity)) return;
    list[count++] = Im3DVertex{{from[0], from[1], from[2]}, {0.0f, 0.0f, 0.0f}, ColourWord(colourFrom), 0.0f, 0.0f};
    list[count++] = Im3DVertex{{to[0], to[1], to[2]}, {0.0f, 0.0f, 0.0f}, ColourWord(colourTo), 0.0f, 0.0f};
}

void LineBuffer_Draw(LineBuffer* buffer) {
    if (!buffer || !buffer->enabled || (buffer->count == 0 && buffer->overlayCount == 0)) return;
    RenderStateSet(RenderStateTextureRaster, 0);
    // Colours blend along the line, from colourFrom at one end to colourTo at the other.
    RenderStateSet(RenderStateShadeMode, 2);  // Gouraud
    RenderStateSet(RenderStateVertexAlphaEnable, 1);
    RenderStateSet(RenderStateFogEnable, 0);
    RenderStateSet(RenderStateSrcBlend, buffer->additive ? 2 : 5);
    RenderStateSet(RenderStateDestBlend, buffer->additive ? 2 : 6);
    DrawList(buffer->overlay, buffer->overlayCount, 0);
    DrawList(buffer->vertices, buffer->count, 1);
    buffer->count = buffer->overlayCount = 0;
}

void LineBuffer_SetEnabled(LineBuffer* buffer, u32 on) {
    if (buffer) buffer->enabled = on ? 1 : 0;
}

void LineBuffer_SetAdditive(LineBuffer* buffer, u32 on) {
    if (buffer) buffer->additive = on ? 1 : 0;
}

void LineBuffer_Clear(LineBuffer* buffer) {
    if (buffer) buffer->count = buffer->overlayCount = 0;
}
