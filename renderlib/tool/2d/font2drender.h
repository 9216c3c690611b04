#pragma once
// The two string renderers a font can have.
#include "renderlib/tool/2d/font2d.h"

// Glyphs of one bitmap-font batch.
constexpr i32 Font2dBatchGlyphs = 64;

// Textured quads, in batches of up to 64 glyphs of one page.
Font2d* Font2dRenderBitmap(Font2d* font, const char* string, f32 height, Vector2* position, Brush2d* brush);
// Each glyph's path stroked with the brush.
Font2d* Font2dRenderOutline(Font2d* font, const char* string, f32 height, Vector2* position, Brush2d* brush);

// Six indices a quad (0, 2, 3, 0, 3, 1 from its first vertex) for a batch.
u16* Font2dQuadIndices();
