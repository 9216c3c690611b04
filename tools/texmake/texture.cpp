/*
 * Parses a texture description and draws its pattern as RGBA bytes. Tex_Parse fills a
 * TexDescription line by line and checks the ranges that the drawing code relies on. Tex_Draw then
 * asks Cover, for each pixel of each frame, how far to blend between two colours; Cover picks the
 * formula by pattern name and hands noise on to Noise, which sums layers of ValueNoise over the
 * hashed grid of Lattice. The result depends on the description alone, so equal descriptions give
 * equal pictures.
 */
#include "tools/texmake/texture.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

bool ReadColour(std::istringstream& values, u8 out[4]) {
    for (int i = 0; i < 4; ++i) {
        // Read as a number into an i32, because a stream would read a u8 as a single character.
        i32 v;
        if (!(values >> v) || v < 0 || v > 255) return false;
        out[i] = static_cast<u8>(v);
    }
    return true;
}

// A lattice value from 0 to 1 that repeats every `period` cells.
f32 Lattice(i32 x, i32 y, i32 periodX, i32 periodY, u32 seed) {
    // The double remainder brings negative cells into range as well, and cell periodX gives the
    // same value as cell 0, so the noise joins up at the picture's edges. The products wrap as
    // unsigned numbers.
    u32 h = static_cast<u32>((x % periodX + periodX) % periodX) * 0x8DA6B343u ^
            static_cast<u32>((y % periodY + periodY) % periodY) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<f32>(h & 0xFFFF) / 65535.0f;
}

// Smoothly interpolated lattice values at (u, v) in cells.
f32 ValueNoise(f32 u, f32 v, i32 periodX, i32 periodY, u32 seed) {
    const i32 x = static_cast<i32>(std::floor(u)), y = static_cast<i32>(std::floor(v));
    const f32 fx = u - static_cast<f32>(x), fy = v - static_cast<f32>(y);
    // The smoothstep weight is flat at both ends, so no creases show along the cell borders: a
    // quarter of the way across weighs 0.15625 rather than 0.25.
    const f32 sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const f32 top = std::lerp(Lattice(x, y, periodX, periodY, seed), Lattice(x + 1, y, periodX, periodY, seed), sx);
    const f32 bottom =
        std::lerp(Lattice(x, y + 1, periodX, periodY, seed), Lattice(x + 1, y + 1, periodX, periodY, seed), sx);
    return std::lerp(top, bottom, sy);
}

// Four octaves of tiling noise, stretched so that both colours show.
f32 Noise(const TexDescription& d, i32 x, i32 y) {
    const i32 cellsX = std::max(1, d.cells);
    // Follows the picture's proportions to keep the cells about square: 4 cells across a 128 by 64
    // frame give 2 down.
    const i32 cellsY = std::max(1, static_cast<i32>(std::lround(static_cast<f32>(cellsX) * d.height / d.width)));
    f32 sum = 0, weight = 0.5f;
    // Each octave has twice the cells and half the weight of the one before. The periods grow
    // along with the cells, so each octave tiles by itself.
    for (i32 octave = 0, scale = 1; octave < 4; ++octave, scale *= 2, weight *= 0.5f) {
        const f32 u = (static_cast<f32>(x) + 0.5f) / static_cast<f32>(d.width) * static_cast<f32>(cellsX * scale);
        const f32 v = (static_cast<f32>(y) + 0.5f) / static_cast<f32>(d.height) * static_cast<f32>(cellsY * scale);
        sum += weight * ValueNoise(u, v, cellsX * scale, cellsY * scale, d.seed + static_cast<u32>(octave));
    }
    // 0.9375 is the sum of the weights 0.5, 0.25, 0.125 and 0.0625. The stretch about the middle
    // turns averages below about 0.22 into 0 and above about 0.78 into 1.
    return std::clamp((sum / 0.9375f - 0.5f) * 1.8f + 0.5f, 0.0f, 1.0f);
}

// How much of the second colour a pixel takes (0..1), at (x, y) of a frame
// of frames: the pattern's colour, or the logo's for paint.
f32 Cover(const TexDescription& d, i32 x, i32 y, i32 frame) {
    // Pixel centres on a scale from -1 to 1 on both axes, so r is 1 at the middle of each edge and
    // about 1.41 in the corners. In a frame that is not square, circles become ellipses.
    const f32 cx = (static_cast<f32>(x) + 0.5f) / static_cast<f32>(d.width) * 2.0f - 1.0f;
    const f32 cy = (static_cast<f32>(y) + 0.5f) / static_cast<f32>(d.height) * 2.0f - 1.0f;
    const f32 r = std::sqrt(cx * cx + cy * cy);
    // Grows to 1 at the last frame: four frames give 0.25, 0.5, 0.75 and 1. A single frame is
    // drawn at full size.
    const f32 step = static_cast<f32>(frame + 1) / static_cast<f32>(d.frames);
    if (d.pattern == "disc") return std::clamp(1.0f - r / step, 0.0f, 1.0f);
    if (d.pattern == "glow") {
        // A lamp seen through the air: a bright point and a thin haze, so
        // that a glow drawn large stays small by day.
        const f32 t = std::clamp(1.0f - r, 0.0f, 1.0f);
        // The fourth power falls off fast: halfway out only 0.0625 is left.
        return t * t * t * t;
    }
    if (d.pattern == "round") {
        // A solid circle filling the frame, its edge one pixel soft.
        const f32 pixel = 2.0f / static_cast<f32>(std::min(d.width, d.height));
        return std::clamp((1.0f - r) / pixel, 0.0f, 1.0f);
    }
    if (d.pattern == "ring") {
        // In the last frame the ring reaches from radius 0.4 to 1, brightest at 0.7.
        const f32 centre = 0.7f, half = 0.3f * step;
        return std::clamp(1.0f - std::fabs(r - centre) / half, 0.0f, 1.0f);
    }
    if (d.pattern == "soft") {
        // A rounded square filling the frame, fading out over its outer
        // cells pixels.
        const f32 edge = std::pow(std::pow(std::fabs(cx), 4.0f) + std::pow(std::fabs(cy), 4.0f), 0.25f);
        // The scale spans 2 over the frame, so 8 pixels of 64 make 0.25 and the fade runs from
        // 0.75 to 1.
        const f32 soft = 2.0f * static_cast<f32>(std::max(1, d.cells)) / static_cast<f32>(std::min(d.width, d.height));
        const f32 t = std::clamp((1.0f - edge) / soft, 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    }
    if (d.pattern == "checker") {
        // The cell is measured on the width and used for both axes, which keeps the squares
        // square. At least one pixel, as x and y are divided by it.
        const i32 cell = std::max(1, d.width / std::max(1, d.cells));
        // Adding the frame swaps the two colours from one frame to the next.
        return ((x / cell + y / cell + frame) % 2) ? 1.0f : 0.0f;
    }
    if (d.pattern == "noise") return Noise(d, x, y);
    if (d.pattern == "frame") {
        const i32 rim = std::max(1, d.cells);
        return x < rim || y < rim || x >= d.width - rim || y >= d.height - rim ? 1.0f : 0.0f;
    }
    if (d.pattern == "stripes") {
        const i32 along = d.down ? y : x, size = d.down ? d.height : d.width;
        // The first band takes the colour: at size 64 with 4 cells, pixels 0 to 15 give 1 and 16
        // to 31 give 0.
        return (along * std::max(1, d.cells) / size) % 2 ? 0.0f : 1.0f;
    }
    if (d.pattern == "paint") {
        // A roundel (a ring around a dot) between two bands across.
        const f32 band = std::fabs(std::fabs(cy) - 0.8f) < 0.08f ? 1.0f : 0.0f;
        // The factor 40 makes an edge 0.025 wide: full cover up to 0.035 from the ring's middle
        // line, none from 0.06 on.
        const f32 ring = std::clamp((0.06f - std::fabs(r - 0.42f)) * 40.0f, 0.0f, 1.0f);
        const f32 dot = std::clamp((0.22f - r) * 40.0f, 0.0f, 1.0f);
        return std::max({band, ring, dot});
    }
    // Runs from 1 in the top row to 0 in the last; the lower bound of 1 avoids dividing by zero in
    // a frame one pixel high.
    return 1.0f - static_cast<f32>(y) / static_cast<f32>(std::max(1, d.height - 1));  // gradient
}

}  // namespace

// Stops at the first bad line, and d then keeps what earlier lines set. Expects a fresh
// description, as settings not named in the text keep the values they came with.
bool Tex_Parse(std::string_view text, TexDescription* d, TexError* error) {
    std::istringstream lines{std::string(text)};
    std::string line;
    u32 number = 0;
    const auto fail = [&](const char* reason) {
        error->line = number;
        error->reason = reason;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // Cut before any keyword is read, so a label cannot hold a '#' either.
        line = line.substr(0, line.find('#'));
        std::istringstream values(line);
        std::string key;
        if (!(values >> key)) continue;
        if (key == "size") {
            if (!(values >> d->width >> d->height) || d->width < 1 || d->height < 1 || d->width > 1024 ||
                d->height > 1024)
                return fail("size needs a width and a height from 1 to 1024");
        } else if (key == "frames") {
            if (!(values >> d->frames) || d->frames < 1 || d->frames > 64) return fail("frames runs from 1 to 64");
        } else if (key == "pattern") {
            values >> d->pattern;
            static constexpr std::string_view kPatterns[] = {"disc",  "round",   "ring",  "checker", "gradient",
                                                             "noise", "stripes", "paint", "frame", "soft",  "glow"};
            if (std::find(std::begin(kPatterns), std::end(kPatterns), d->pattern) == std::end(kPatterns))
                return fail("pattern is disc, round, ring, checker, gradient, noise, stripes, paint, frame, soft or glow");
        } else if (key == "colour" || key == "background" || key == "logo" || key == "labelcolour" ||
                   key == "outline") {
            u8* out = key == "colour"        ? d->colour
                      : key == "logo"        ? d->logo
                      : key == "labelcolour" ? d->labelColour
                      : key == "outline"     ? d->outline
                                             : d->background;
            if (!ReadColour(values, out)) return fail("a colour is four values from 0 to 255");
        } else if (key == "label") {
            // Takes the rest of the line with its inner blanks; the loop then trims trailing
            // spaces and the carriage return of a CRLF line.
            std::getline(values >> std::ws, d->label);
            while (!d->label.empty() && (d->label.back() == ' ' || d->label.back() == '\r')) d->label.pop_back();
            if (d->label.empty()) return fail("label needs a text");
        } else if (key == "font") {
            if (!(values >> d->font)) return fail("font needs a file name");
        } else if (key == "labelsize") {
            if (!(values >> d->labelSize) || d->labelSize < 4 || d->labelSize > 512)
                return fail("labelsize runs from 4 to 512");
        } else if (key == "cells") {
            if (!(values >> d->cells) || d->cells < 1 || d->cells > 1024) return fail("cells runs from 1 to 1024");
        } else if (key == "direction") {
            std::string direction;
            values >> direction;
            if (direction != "across" && direction != "down") return fail("direction is across or down");
            d->down = direction == "down";
        } else if (key == "palette") {
            d->palette = true;
        } else if (key == "seed") {
            if (!(values >> d->seed)) return fail("seed is a number");
        } else {
            return fail("unknown keyword");
        }
    }
    // A size line accepts nothing below 1, so 0 means there was none. These last two errors carry
    // the number of the last line read.
    if (d->width == 0) return fail("no size");
    if (d->pattern.empty()) return fail("no pattern");
    return true;
}

std::vector<u8> Tex_Draw(const TexDescription& d) {
    // The cast comes first so that the whole product is worked out in std::size_t. The largest
    // description, 64 frames of 1024 by 1024, takes 268435456 bytes.
    std::vector<u8> rgba(static_cast<std::size_t>(d.width) * d.height * d.frames * 4);
    u8* p = rgba.data();
    for (i32 frame = 0; frame < d.frames; ++frame)
        for (i32 y = 0; y < d.height; ++y)
            for (i32 x = 0; x < d.width; ++x, p += 4) {
                const f32 t = Cover(d, x, y, frame);
                // Paint is the colour under its logo; the others blend from
                // the background to the colour.
                const u8* from = d.pattern == "paint" ? d.colour : d.background;
                const u8* to = d.pattern == "paint" ? d.logo : d.colour;
                // Alpha blends like the colours. Cover stays within 0 and 1, so the result fits a
                // byte: from 0 to 255 at 0.25 gives 64.
                for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(std::lround(from[i] + (to[i] - from[i]) * t));
            }
    return rgba;
}
