// A texture's label: text rasterized from a TrueType font, centred on each
// frame, with an optional rim, blended over the pattern.
#include <algorithm>
#include <cmath>

#include "tools/metmake/rasterize.h"
#include "tools/texmake/texture.h"

namespace {

constexpr i32 kRim = 2;

// The code points of UTF-8 text; a stray byte stands for itself.
std::vector<u32> CodePoints(const std::string& text) {
    std::vector<u32> codes;
    for (std::size_t i = 0; i < text.size();) {
        const u8 lead = static_cast<u8>(text[i]);
        const u32 extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        // A sequence cut off by the end of the text yields its lead byte alone, so the loop below
        // never reads past the end.
        if (extra > 0 && i + extra >= text.size()) {
            codes.push_back(lead);
            ++i;
            continue;
        }
        // The mask strips the length bits of the lead byte. For C3 A9, extra is 1, C3 & 1F leaves
        // 3, and (3 << 6) | 29 gives E9.
        u32 code = extra ? lead & (0x3F >> extra) : lead;
        for (u32 k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<u8>(text[i + k]) & 0x3F);
        codes.push_back(code);
        i += extra + 1;
    }
    return codes;
}

// The label's coverage on a frame-sized canvas.
std::vector<f32> Canvas(const TexDescription& d, const FaceImages& face) {
    std::vector<f32> canvas(static_cast<std::size_t>(d.width) * d.height, 0.0f);
    i32 width = 0;
    for (const GlyphImage& g : face.glyphs) width += g.advance;
    // Negative when the text is wider than the frame; the overhang is then clipped evenly on both
    // sides by the bounds test below.
    i32 pen = (d.width - width) / 2;
    // Centres the span from ascent to descent, not the inked rows: height 64, ascent 30 and
    // descent 10 put the baseline at row 42, with 12 rows free above and below.
    const i32 baseline = (d.height + face.ascent - face.descent) / 2;
    for (const GlyphImage& g : face.glyphs) {
        for (i32 row = 0; row < g.rows; ++row)
            for (i32 col = 0; col < g.width; ++col) {
                const i32 x = pen + g.left + col, y = baseline - g.top + row;
                if (x < 0 || y < 0 || x >= d.width || y >= d.height) continue;
                f32& c = canvas[static_cast<std::size_t>(y) * d.width + x];
                // Where glyphs overlap the greater coverage wins, so a pixel never exceeds full
                // coverage as a sum could.
                c = std::max(c, g.coverage[static_cast<std::size_t>(row) * g.width + col] / 255.0f);
            }
        pen += g.advance;
    }
    return canvas;
}

// The canvas grown by the rim's width.
std::vector<f32> Rim(const TexDescription& d, const std::vector<f32>& canvas) {
    // Grown into a separate buffer, since growing in place would spread pixels already grown.
    std::vector<f32> rim(canvas.size(), 0.0f);
    for (i32 y = 0; y < d.height; ++y)
        for (i32 x = 0; x < d.width; ++x) {
            f32 best = 0.0f;
            for (i32 dy = -kRim; dy <= kRim; ++dy)
                for (i32 dx = -kRim; dx <= kRim; ++dx) {
                    const i32 sx = x + dx, sy = y + dy;
                    // The limit of 5 keeps offsets such as (2, 1) and drops just the four corners
                    // (2, 2), which rounds the rim.
                    if (sx < 0 || sy < 0 || sx >= d.width || sy >= d.height || dx * dx + dy * dy > kRim * kRim + 1)
                        continue;
                    best = std::max(best, canvas[static_cast<std::size_t>(sy) * d.width + sx]);
                }
            rim[static_cast<std::size_t>(y) * d.width + x] = best;
        }
    return rim;
}

// Source-over of a colour with coverage onto a pixel.
void Over(u8* p, const u8 colour[4], f32 coverage) {
    const f32 a = colour[3] / 255.0f * coverage;
    // Also keeps out above zero for the division below.
    if (a <= 0.0f) return;
    const f32 below = p[3] / 255.0f;
    // Colours are stored unmultiplied by alpha, hence the division by out. White at half coverage
    // over opaque black gives 128 with alpha 255; over a clear pixel it keeps pure white and takes
    // alpha 128.
    const f32 out = a + below * (1.0f - a);
    for (int i = 0; i < 3; ++i)
        p[i] = static_cast<u8>(std::lround((colour[i] * a + p[i] * below * (1.0f - a)) / out));
    p[3] = static_cast<u8>(std::lround(out * 255.0f));
}

}  // namespace

// Expects rgba as Tex_Draw leaves it, with all frames in place. The coverage is worked out once
// and blended onto each frame, and rgba is untouched when the font fails.
bool Tex_DrawLabel(const TexDescription& d, const std::string& fontFolder, std::vector<u8>* rgba,
                   std::string* reason) {
    if (d.label.empty()) return true;
    const std::vector<u32> codes = CodePoints(d.label);
    FaceImages face;
    // Zero stands for no labelsize line; a height of 64 then gives 48.
    const i32 size = d.labelSize ? d.labelSize : d.height * 3 / 4;
    if (!Rasterize(fontFolder + "/" + d.font, size, codes, &face, reason)) return false;
    const std::vector<f32> canvas = Canvas(d, face);
    const std::vector<f32> rim = d.outline[3] ? Rim(d, canvas) : std::vector<f32>();
    const std::size_t frameBytes = static_cast<std::size_t>(d.width) * d.height * 4;
    for (i32 frame = 0; frame < d.frames; ++frame) {
        u8* p = rgba->data() + frame * frameBytes;
        for (std::size_t i = 0; i < canvas.size(); ++i, p += 4) {
            // The rim also covers the glyphs' own pixels, so it must go down first or it would
            // hide the label.
            if (!rim.empty()) Over(p, d.outline, rim[i]);
            Over(p, d.labelColour, canvas[i]);
        }
    }
    return true;
}
