#pragma once
// Page layout of a font: every glyph in a cell of its advance by the line
// height, with a two-pixel frame, cells left to right in bands down the
// page. METRICS2 pages mark the cells with marker pixels on each band's top
// row (and the first column) for the reader to find; METRICS1 lists the
// glyph rectangles.
#include <string>
#include <vector>

#include "base/types.h"
#include "tools/metmake/description.h"
#include "tools/metmake/rasterize.h"

// The marker colour of METRICS2 pages.
constexpr u8 MetMarker[3] = {255, 0, 255};

struct MetRect {
    u32 code;
    i32 left;  // the glyph's box in page pixels, right and bottom exclusive
    i32 top;
    i32 right;
    i32 bottom;
};

struct MetPage {
    i32 width = 0;
    i32 height = 0;
    std::vector<u8> image;  // RGB: white boxes, black frames, marker pixels
    std::vector<u8> mask;   // grey: the glyphs' coverage
    std::vector<std::string> lines;  // METRICS2: each band's characters, UTF-8
    std::vector<MetRect> glyphs;
};

struct MetLayout {
    i32 format = 2;
    i32 baseline = 0;  // pixels, as the file gives it
    std::vector<MetPage> pages;
};

bool Met_Layout(const MetdFont& font, const FaceImages& face, MetLayout* layout, std::string* reason);
