#pragma once
// Texture descriptions: the text from which texmake draws small images.
//
// One setting per line, a keyword and its values separated by blanks; '#'
// starts a comment:
//
//   size WIDTH HEIGHT      the size of one frame in pixels (1 to 1024)
//   frames N               frames stacked downwards in one strip (default 1)
//   pattern NAME           disc: the colour fading out to the rim, a frame
//                          larger than the one before; round: a solid
//                          circle filling the frame; ring: a soft ring,
//                          wider each frame; checker: squares of the two
//                          colours; gradient: the colour at the top to the
//                          background at the bottom; frame: a rim of the
//                          colour, cells pixels wide, around the background;
//                          soft: a rounded square of the colour filling the
//                          frame, fading to the background over its outer
//                          cells pixels; glow: the colour bright in the
//                          middle and falling off fast, a point of light in
//                          a thin haze
//   colour R G B A         the pattern's colour (0 to 255 each)
//   background R G B A     the colour around it (default 0 0 0 0)
//   cells N                checker squares across (default 4); a frame's
//                          rim or a soft square's fading edge in pixels
//   label TEXT             UTF-8 text drawn over the pattern, centred (the
//                          rest of the line; needs texmake's font folder)
//   font FILE              the TrueType file of the label (default
//                          DejaVuSans-Bold.ttf)
//   labelsize PIXELS       the label's pixel size (default 3/4 of the height)
//   labelcolour R G B A    the label's colour (default white)
//   outline R G B A        a 2-pixel rim round the label (default none)
//   palette                written as a palettised PNG (not BMP), one
//                          index a pixel, of at most 256 colours
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"

struct TexDescription {
    i32 width = 0;
    i32 height = 0;
    i32 frames = 1;
    std::string pattern;
    u8 colour[4] = {255, 255, 255, 255};
    u8 background[4] = {0, 0, 0, 0};
    i32 cells = 4;
    bool down = false;
    u32 seed = 1;
    u8 logo[4] = {255, 255, 255, 255};
    std::string label;
    std::string font = "DejaVuSans-Bold.ttf";
    i32 labelSize = 0;
    u8 labelColour[4] = {255, 255, 255, 255};
    u8 outline[4] = {0, 0, 0, 0};
    bool palette = false;
};

// The reason and line of a refused description.
struct TexError {
    u32 line = 0;
    std::string reason;
};

bool Tex_Parse(std::string_view text, TexDescription* description, TexError* error);
// RGBA bytes, rows from the top, all frames; empty for an unknown pattern.
std::vector<u8> Tex_Draw(const TexDescription& description);
// Draws the label over every frame of rgba with the fonts of the folder;
// false with the reason when the font cannot be read. No label: nothing.
bool Tex_DrawLabel(const TexDescription& description, const std::string& fontFolder, std::vector<u8>* rgba,
                   std::string* reason);
// PNG with alpha, or 24-bit BMP when the path ends in ".bmp"; with palette,
// a PNG of palette indices, refused (false) for a BMP or a picture of more
// than 256 colours.
bool Tex_Write(const std::string& path, const std::vector<u8>& rgba, i32 width, i32 height, bool palette = false);
