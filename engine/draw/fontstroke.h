#pragma once
// The built-in stroke font: 58 glyphs ('!' to 'Z', lower case drawn with the
// capitals) of straight strokes on a 0..128 grid with y upwards, each
// character advancing 192 grid units, drawn as one 2D line list.
#include "base/types.h"
#include "renderlib/src/pipe/p2/immediate.h"

constexpr u32 STROKE_MAX_STROKES = 256;  // a text with more is not drawn

struct StrokeFont {
    f32 glyphWidth;  // pixels a grid unit: the glyph size / 192
    f32 glyphHeight;
    u32 colour;  // 0xAARRGGBB
    f32 recipZ;
    Im2DVertex vertices[2 * STROKE_MAX_STROKES];
};

// Builds the glyph table from its text form.
void StrokeFont_BuildGlyphs();
// The strokes of a character: count written, the strokes (x0, y0, x1, y1)
// returned; null and 0 for a character without strokes.
const u8 (*StrokeFont_Glyph(char c, u32* count))[4];

// A renderer whose glyphs are width x height pixels; null when memory is short.
StrokeFont* StrokeFont_Create(f32 width, f32 height, u32 colour);
void StrokeFont_Destroy(StrokeFont* font);
void StrokeFont_SetSize(StrokeFont* font, f32 width, f32 height);
void StrokeFont_SetColour(StrokeFont* font, u32 colour);
// The text with its first glyph's top-left corner at (x, y) in pixels of the
// render target, y downwards.
void StrokeFont_Draw(StrokeFont* font, const char* text, f32 x, f32 y);
