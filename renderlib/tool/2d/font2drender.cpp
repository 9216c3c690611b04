/*
 * Draws a string either as textured quads from a bitmap font's pages or by stroking each glyph's
 * outline path. Both ways push a transform from font units to 2D units, walk the character codes
 * up to zero with a pen in font units, then pop the transform and move the caller's position by
 * pen times height. The quad way gathers glyphs in the toolkit's shared vertex buffer and sends
 * them when the page changes, the batch is full or the string ends.
 */
#include "renderlib/tool/2d/font2drender.h"

#include <cstdint>

#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/tool/2d/brush2d.h"
#include "renderlib/tool/2d/gstate2d.h"
#include "renderlib/tool/2d/path2d.h"

namespace {

// A batch is sent once this many indices are pending: after 64 glyphs.
constexpr i32 BatchIndexLimit = 379;

// Glyph geometry is in font units from here on: a glyph spans y 0..1 above
// the baseline's offset.
void PushGlyphSpace(const Font2d* font, f32 height, const Vector2* position) {
    // Each later call applies before the earlier ones: a point is lowered by the baseline, scaled,
    // then moved. With height 20, baseline 0.25 and position (100, 50), glyph y 0.25 lands at 50
    // and y 1 at 65.
    CTM2dPush();
    CTM2dTranslate(position->x, position->y);
    CTM2dScale(height, height);
    CTM2dTranslate(0.0f, -font->baseline);
}

void SendQuads(i32 glyphs, Matrix* matrix) {
    if (glyphs == 0) return;
    if (!Im3DTransform(GState2dVertices(), static_cast<u32>(4 * glyphs), matrix, Im3DVertexUV)) return;
    Im3DRenderIndexedPrimitive(PrimTypeTriList, Font2dQuadIndices(), 6 * glyphs);
    Im3DEnd();
}

Im3DVertex QuadVertex(f32 x, f32 y, u32 colour, f32 u, f32 v) {
    return Im3DVertex{{x, y, Device2dGetLayerDepth()}, {0.0f, 0.0f, 0.0f}, colour, u, v};
}

Font2dCharacters Characters(const Font2d* font, const char* string) {
    return Font2dCharacters{reinterpret_cast<const u8*>(string), (font->flags & Font2dFlagTwoByteCodes) != 0};
}

}  // namespace

Font2d* Font2dRenderBitmap(Font2d* font, const char* string, f32 height, Vector2* position, Brush2d* brush) {
    // The width at height 1 is in the pen's units, so pen / total places a glyph edge along the
    // brush.
    const f32 total = Font2dGetStringWidth(font, string, 1.0f);
    PushGlyphSpace(font, height, position);
    Matrix* matrix = GState2dGetMatrix();
    Im3DVertex* vertices = GState2dVertices();
    const Raster* page = nullptr;
    i32 pending = 0;
    f32 pen = 0.0f;
    Font2dCharacters characters = Characters(font, string);
    for (i32 code = characters.Next(); code; code = characters.Next()) {
        const Glyph2d* glyph = Font2dFindGlyph(font, code);
        if (!glyph || !glyph->raster) continue;
        if (glyph->raster != page) {
            // The pending quads use the old page, so they must go out before the texture changes.
            SendQuads(pending, matrix);
            pending = 0;
            page = glyph->raster;
            RenderStateSet(RenderStateTextureRaster, reinterpret_cast<std::uintptr_t>(page));
            if (brush->texture) brush->flags &= ~Brush2dFlagUV;
        }
        const f32 right = pen + glyph->advance;
        const f32 tLeft = total > 0.0f ? pen / total : 0.0f;
        const f32 tRight = total > 0.0f ? right / total : 0.0f;
        Im3DVertex* quad = &vertices[4 * pending];
        quad[0] = QuadVertex(pen, 0.0f, Brush2dColourB(brush, tLeft), glyph->uLeft, glyph->vBottom);
        quad[1] = QuadVertex(pen, 1.0f, Brush2dColourA(brush, tLeft), glyph->uLeft, glyph->vTop);
        quad[2] = QuadVertex(right, 0.0f, Brush2dColourB(brush, tRight), glyph->uRight, glyph->vBottom);
        quad[3] = QuadVertex(right, 1.0f, Brush2dColourA(brush, tRight), glyph->uRight, glyph->vTop);
        pen = right + font->intergap;
        // 63 glyphs give 378 and go on; 64 give 384 and are sent, having filled all 256 vertices
        // of the shared buffer.
        if (6 * ++pending >= BatchIndexLimit) {
            SendQuads(pending, matrix);
            pending = 0;
        }
    }
    SendQuads(pending, matrix);
    CTM2dPop();
    position->x += pen * height;
    return font;
}

Font2d* Font2dRenderOutline(Font2d* font, const char* string, f32 height, Vector2* position, Brush2d* brush) {
    PushGlyphSpace(font, height, position);
    f32 pen = 0.0f;
    Font2dCharacters characters = Characters(font, string);
    for (i32 code = characters.Next(); code; code = characters.Next()) {
        const Glyph2d* glyph = Font2dFindGlyph(font, code);
        if (!glyph) continue;
        if (!glyph->raster && glyph->path) Path2dStroke(glyph->path, brush);
        // The transform itself steps along, because a path is stroked from its own origin; pen
        // keeps the same sum for the final position.
        CTM2dTranslate(font->intergap + glyph->advance, 0.0f);
        pen += font->intergap + glyph->advance;
    }
    CTM2dPop();
    position->x += pen * height;
    return font;
}
