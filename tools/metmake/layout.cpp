/*
 * Places rendered glyphs on pages and draws them there, in the order in which they come.
 * Met_Layout moves a pen (x, top) from cell to cell, starts a new band when the width runs out and
 * a new page when the height does, and fails once the format's page limit is reached. The end of
 * each band is kept per page in bandEnds, parallel to the page's lines, because the markers of
 * format 2 are drawn only after all glyphs are placed.
 */
#include "tools/metmake/layout.h"

#include <cmath>

namespace {

constexpr i32 Frame = 2;
// Indexed by the format, which is 1 or 2; entry 0 only fills the place.
constexpr i32 MaxPages[3] = {0, 1, 4};

// Three bytes are enough, as the description admits no code above 0xFFFF.
std::string Utf8(u32 code) {
    std::string s;
    if (code < 0x80) {
        s += static_cast<char>(code);
    } else if (code < 0x800) {
        s += static_cast<char>(0xC0 | code >> 6);
        s += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | code >> 12);
        s += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (code & 0x3F));
    }
    return s;
}

MetPage NewPage(const MetdFont& font) {
    MetPage page;
    page.width = font.pageWidth;
    page.height = font.pageHeight;
    // Zero makes the page black, so the frames need no drawing of their own: they are what the
    // white boxes leave uncovered.
    page.image.assign(static_cast<std::size_t>(page.width * page.height * 3), 0);
    page.mask.assign(static_cast<std::size_t>(page.width * page.height), 0);
    return page;
}

void SetRgb(MetPage* page, i32 x, i32 y, const u8* rgb) {
    u8* pixel = &page->image[static_cast<std::size_t>((y * page->width + x) * 3)];
    pixel[0] = rgb[0];
    pixel[1] = rgb[1];
    pixel[2] = rgb[2];
}

// A white box with the glyph's coverage in the mask, clipped to the box.
void DrawGlyph(MetPage* page, const MetRect& box, const GlyphImage& glyph, i32 ascent) {
    static constexpr u8 white[3] = {255, 255, 255};
    for (i32 y = box.top; y < box.bottom; ++y)
        for (i32 x = box.left; x < box.right; ++x) SetRgb(page, x, y, white);
    // glyph.top is the bitmap's height above the baseline, which lies ascent rows below the box's
    // top. With ascent 20 and top 15, the bitmap starts 5 rows down. A negative left puts columns
    // outside the box, and these are skipped.
    const i32 originX = box.left + glyph.left;
    const i32 originY = box.top + ascent - glyph.top;
    for (i32 row = 0; row < glyph.rows; ++row) {
        const i32 y = originY + row;
        if (y < box.top || y >= box.bottom) continue;
        for (i32 column = 0; column < glyph.width; ++column) {
            const i32 x = originX + column;
            if (x < box.left || x >= box.right) continue;
            page->mask[static_cast<std::size_t>(y * page->width + x)] =
                glyph.coverage[static_cast<std::size_t>(row * glyph.width + column)];
        }
    }
}

// Markers: the first column at every band's top, each cell's left edge, and
// two side by side after a band's last cell.
void MarkBands(MetPage* page, i32 cellHeight, const std::vector<i32>& bandEnds) {
    // The first column is marked at every cell height down the page, even below the last band in
    // use.
    for (i32 top = 0; top < page->height; top += cellHeight) SetRgb(page, 0, top, MetMarker);
    for (std::size_t band = 0; band < bandEnds.size(); ++band) {
        const i32 top = static_cast<i32>(band) * cellHeight;
        SetRgb(page, bandEnds[band], top, MetMarker);
        // The second marker still lies on the page because Met_Layout keeps two columns free after
        // a band's last cell.
        SetRgb(page, bandEnds[band] + 1, top, MetMarker);
    }
    // Taking the frame off the box gives the cell's own corner, so the marker falls in the frame's
    // top row and never on the white box.
    for (const MetRect& box : page->glyphs) SetRgb(page, box.left - Frame, box.top - Frame, MetMarker);
}

}  // namespace

bool Met_Layout(const MetdFont& font, const FaceImages& face, MetLayout* layout, std::string* reason) {
    // With ascent 15 and descent 5, the line is 20 high and the cell 24. Format 1 then gives the
    // baseline as 5, and format 2 as 5 * 22 / 20 = 5.5, rounded to 6.
    const i32 lineHeight = face.ascent + face.descent;
    const i32 cellHeight = lineHeight + 2 * Frame;
    layout->format = font.format;
    // The reader stretches a METRICS2 box over the cell height less 2; the
    // baseline is given in those units.
    layout->baseline = font.format == 1 ? face.descent
                                        : static_cast<i32>(std::lround(static_cast<double>(face.descent) *
                                                                       (cellHeight - 2) / lineHeight));
    layout->pages.clear();
    layout->pages.push_back(NewPage(font));
    std::vector<std::vector<i32>> bandEnds(1);
    i32 x = 0, top = 0;
    bool bandOpen = false;
    for (const GlyphImage& glyph : face.glyphs) {
        const i32 cellWidth = glyph.advance + 2 * Frame;
        // Room for the cell and the two markers that close its band.
        if (cellWidth + 2 > font.pageWidth || cellHeight >= font.pageHeight) {
            *reason = "character " + std::to_string(glyph.code) + " does not fit on a page";
            return false;
        }
        // On a page 256 wide, cells of 20 go in at x = 0 to 220, twelve in a band; the next would
        // need 240 + 22 columns and wraps.
        if (x + cellWidth + 2 > font.pageWidth) {
            x = 0;
            top += cellHeight;
            bandOpen = false;
        }
        // Cells that fit no page at all were refused above, so after a page break the cell is sure
        // to fit at the top left.
        if (top + cellHeight >= font.pageHeight) {
            if (static_cast<i32>(layout->pages.size()) == MaxPages[font.format]) {
                *reason = "the characters do not fit on " + std::to_string(MaxPages[font.format]) + " page(s)";
                return false;
            }
            layout->pages.push_back(NewPage(font));
            bandEnds.emplace_back();
            x = top = 0;
            bandOpen = false;
        }
        // Fetched only after a possible new page, since adding one may move the pages and leave an
        // older reference dangling.
        MetPage& page = layout->pages.back();
        // A band is entered in both lists only when it gets its first cell, so there are no empty
        // bands and the two stay equally long.
        if (!bandOpen) {
            page.lines.emplace_back();
            bandEnds.back().push_back(0);
            bandOpen = true;
        }
        // The box is as wide as the advance: at x = 0 an advance of 16 makes a cell of 20 and a
        // box from 2 up to, but not including, 18.
        const MetRect box = {glyph.code, x + Frame, top + Frame, x + cellWidth - Frame, top + cellHeight - Frame};
        DrawGlyph(&page, box, glyph, face.ascent);
        page.glyphs.push_back(box);
        page.lines.back() += Utf8(glyph.code);
        x += cellWidth;
        bandEnds.back().back() = x;
    }
    if (font.format == 2)
        for (std::size_t i = 0; i < layout->pages.size(); ++i) MarkBands(&layout->pages[i], cellHeight, bandEnds[i]);
    return true;
}
