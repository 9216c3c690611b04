#pragma once
// The dialogs' built-in bitmap font: printable ASCII in cells of 6 x 11
// pixels (glyphs 5 x 9 with two descender rows).
#include "base/types.h"

constexpr int DIALOG_FONT_ADVANCE = 6;
constexpr int DIALOG_FONT_HEIGHT = 9;
constexpr int DIALOG_FONT_LINE = 11;

// Row r (0..8) of the glyph of c as five bits, bit 4 the leftmost pixel;
// characters without a glyph read as blank.
u8 DialogFont_Row(char c, int r);
