#pragma once
// Glyph images of a TrueType font at a pixel size, through FreeType.
#include <string>
#include <vector>

#include "base/types.h"

struct GlyphImage {
    u32 code;
    i32 advance;  // pixels
    i32 left;     // of the image from the pen
    i32 top;      // of the image above the baseline
    i32 width;
    i32 rows;
    std::vector<u8> coverage;  // rows x width, 0..255
};

struct FaceImages {
    i32 ascent;   // pixels above the baseline
    i32 descent;  // pixels below it
    std::vector<GlyphImage> glyphs;  // in the order of the codes
};

// False with the reason when the file cannot be read as a font; a code the
// font lacks gets the font's missing-glyph image. With shapes (one a code),
// each code takes the image of its shape instead of its own.
bool Rasterize(const std::string& fontPath, i32 pixelSize, const std::vector<u32>& codes, FaceImages* images,
               std::string* reason, const std::vector<u32>& shapes = {});
