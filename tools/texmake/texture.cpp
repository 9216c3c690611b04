#include "tools/texmake/texture.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

bool ReadColour(std::istringstream& values, u8 out[4]) {
    for (int i = 0; i < 4; ++i) {
        i32 v;
        if (!(values >> v) || v < 0 || v > 255) return false;
        out[i] = static_cast<u8>(v);
    }
    return true;
}

// How much of the pattern's colour a pixel takes (0..1), at (x, y) of a
// frame of frames.
f32 Cover(const TexDescription& d, i32 x, i32 y, i32 frame) {
    const f32 cx = (static_cast<f32>(x) + 0.5f) / static_cast<f32>(d.width) * 2.0f - 1.0f;
    const f32 cy = (static_cast<f32>(y) + 0.5f) / static_cast<f32>(d.height) * 2.0f - 1.0f;
    const f32 r = std::sqrt(cx * cx + cy * cy);
    const f32 step = static_cast<f32>(frame + 1) / static_cast<f32>(d.frames);
    if (d.pattern == "disc") return std::clamp(1.0f - r / step, 0.0f, 1.0f);
    if (d.pattern == "ring") {
        const f32 centre = 0.7f, half = 0.3f * step;
        return std::clamp(1.0f - std::fabs(r - centre) / half, 0.0f, 1.0f);
    }
    if (d.pattern == "checker") {
        const i32 cell = std::max(1, d.width / std::max(1, d.cells));
        return ((x / cell + y / cell + frame) % 2) ? 1.0f : 0.0f;
    }
    return 1.0f - static_cast<f32>(y) / static_cast<f32>(std::max(1, d.height - 1));  // gradient
}

}  // namespace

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
            if (d->pattern != "disc" && d->pattern != "ring" && d->pattern != "checker" && d->pattern != "gradient")
                return fail("pattern is disc, ring, checker or gradient");
        } else if (key == "colour" || key == "background") {
            if (!ReadColour(values, key == "colour" ? d->colour : d->background))
                return fail("a colour is four values from 0 to 255");
        } else if (key == "cells") {
            if (!(values >> d->cells) || d->cells < 1) return fail("cells is a positive count");
        } else {
            return fail("unknown keyword");
        }
    }
    if (d->width == 0) return fail("no size");
    if (d->pattern.empty()) return fail("no pattern");
    return true;
}

std::vector<u8> Tex_Draw(const TexDescription& d) {
    std::vector<u8> rgba(static_cast<std::size_t>(d.width) * d.height * d.frames * 4);
    u8* p = rgba.data();
    for (i32 frame = 0; frame < d.frames; ++frame)
        for (i32 y = 0; y < d.height; ++y)
            for (i32 x = 0; x < d.width; ++x, p += 4) {
                const f32 t = Cover(d, x, y, frame);
                for (int i = 0; i < 4; ++i)
                    p[i] = static_cast<u8>(std::lround(d.background[i] + (d.colour[i] - d.background[i]) * t));
            }
    return rgba;
}
