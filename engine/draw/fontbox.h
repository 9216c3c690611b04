#pragma once
// Word-wrapped text boxes of the font module.
#include "base/types.h"

struct BitmapFont;

// The width of the text as the font draws it, in screen units.
f32 FontBox_Width(const BitmapFont* font, const char* text);
// One line of a box and its index (an empty line counts half).
using FontBoxLine = void (*)(const char* line, f32 lineIndex, void* user);

// The text broken into lines no wider than the box: at the last space or
// hyphen that fits, else at the last character that fits, and at every "\n"
// written as backslash and n. With a non-zero height the box ends once line
// height x line spacing x line index exceeds it, unless the rest fits on one
// line. Every line takes at least one character, so a box narrower than a
// glyph still ends.
void FontBox_Layout(const BitmapFont* font, f32 width, f32 height, const char* text, FontBoxLine line, void* user);
// The lines drawn at y + line height x line spacing x index, centred in the
// width or from x.
void FontBox_Draw(BitmapFont* font, f32 x, f32 y, f32 width, f32 height, u32 centre, const char* text);
