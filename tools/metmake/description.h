#pragma once
// Font descriptions: the text from which metmake writes ".met" fonts.
//
// One setting per line, a keyword and its values separated by blanks; '#'
// starts a comment (except in a "characters" line):
//
//   font FILE          the TrueType file (found in the font folder given to
//                      metmake, else beside the description)
//   size PIXELS        the height of the em square in pixels
//   format 1|2         METRICS1 (one page, glyph rectangles listed) or
//                      METRICS2 (up to four pages framed by marker pixels);
//                      default 2
//   page WIDTH HEIGHT  the size of each page image (default 256 256)
//   range FIRST LAST   the characters of codes FIRST to LAST
//   characters TEXT    the characters after the one blank that follows the
//                      keyword, to the end of the line (UTF-8)
//   shape CHAR OTHER   the character CHAR, one of the font's, is drawn with
//                      the image of OTHER (the game's texts write the
//                      currency sign as '@': "shape @ $")
//
// Codes run from 32 to 65535. A character given twice is kept once, at its
// first place.
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"

struct MetdFont {
    std::string fontFile;
    i32 pixelSize = 0;
    i32 format = 2;
    i32 pageWidth = 256;
    i32 pageHeight = 256;
    std::vector<u32> codes;   // in order
    std::vector<u32> shapes;  // the character whose image each code takes
};

struct MetdError {
    u32 line = 0;
    std::string reason;
};

bool Metd_Parse(std::string_view text, MetdFont* font, MetdError* error);
