/*
 * Reads a movie description into settings and shapes, and draws single frames from them.
 * MovieDesc_Parse splits each line at '=' and checks its values, so what it returns lies within
 * the ranges that drawing and encoding rely on. MovieDesc_DrawFrame then paints the sky gradient
 * and lays the shapes over it, working out their positions from the frame number alone, so frames
 * can be drawn in any order.
 */
#include "tools/moviemake/moviedesc.h"

#include <algorithm>
#include <sstream>

namespace {

// Blends each 8-bit channel on its own and rounds by adding a half: 0x10 to 0xF0 at t = 0.5 gives
// 128.5, cut to 0x80. With t in 0..1 no channel can spill into the next.
u32 Mix(u32 a, u32 b, f32 t) {
    u32 out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const f32 ca = static_cast<f32>((a >> shift) & 0xFF), cb = static_cast<f32>((b >> shift) & 0xFF);
        out |= static_cast<u32>(ca + (cb - ca) * t + 0.5f) << shift;
    }
    return out;
}

bool ReadColour(std::istringstream& in, u32* colour) {
    std::string word;
    if (!(in >> word)) return false;
    size_t used = 0;
    try {
        // Base 0 accepts 0x10204A as well as plain decimal, and reads a leading 0 as octal. The
        // count of used characters exposes trailing junk, as in "0x10zz".
        const unsigned long value = std::stoul(word, &used, 0);
        if (used != word.size() || value > 0xFFFFFFul) return false;
        *colour = static_cast<u32>(value);
    } catch (...) {
        // std::stoul throws when the word has no number or one too large for its type.
        return false;
    }
    return true;
}

}  // namespace

bool MovieDesc_Parse(const std::string& text, MovieDescription* out, std::string* error) {
    // Lines fill a local copy, so the caller's movie stays untouched when a line is bad.
    MovieDescription movie;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        const size_t equals = line.find('=');
        std::istringstream key(line.substr(0, equals));
        std::string name;
        // Blank and comment-only lines are skipped but still counted, which keeps the line numbers
        // in messages right.
        if (!(key >> name)) continue;
        std::istringstream in(equals == std::string::npos ? std::string() : line.substr(equals + 1));
        bool ok = equals != std::string::npos;
        if (name == "Size") {
            // Even sizes are needed because the encoder's 4:2:0 pictures store colour at half the
            // width and height.
            ok = ok && in >> movie.width >> movie.height && movie.width >= 16 && movie.height >= 16 &&
                 movie.width <= 1920 && movie.height <= 1080 && movie.width % 2 == 0 && movie.height % 2 == 0;
        } else if (name == "Rate") {
            ok = ok && in >> movie.rate &&
                 (movie.rate == 24 || movie.rate == 25 || movie.rate == 30 || movie.rate == 50 || movie.rate == 60);
        } else if (name == "Frames") {
            ok = ok && in >> movie.frames && movie.frames >= 1 && movie.frames <= 3000;
        } else if (name == "Sky") {
            ok = ok && ReadColour(in, &movie.skyTop) && ReadColour(in, &movie.skyBottom);
        } else if (name == "Disc" || name == "Box") {
            MovieShape shape;
            shape.disc = name == "Disc";
            ok = ok && in >> shape.x0 >> shape.y0 >> shape.x1 >> shape.y1 >> shape.width;
            if (!shape.disc) ok = ok && in >> shape.height;
            ok = ok && ReadColour(in, &shape.colour);
            movie.shapes.push_back(shape);
        } else if (name == "Tone") {
            ok = ok && in >> movie.toneHz >> movie.toneGain && movie.toneHz > 0 && movie.toneHz < 20000 &&
                 movie.toneGain >= 0 && movie.toneGain <= 1;
        } else if (name == "Pictures") {
            int pictures = 0;
            ok = ok && in >> pictures && (pictures == 0 || pictures == 1);
            movie.pictures = pictures == 1;
        } else {
            ok = false;
        }
        // Anything left after the expected values refuses the line, so "Rate = 25 fps" fails.
        std::string extra;
        if (!ok || in >> extra) {
            *error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    *out = movie;
    return true;
}

void MovieDesc_DrawFrame(const MovieDescription& movie, int frame, std::vector<u32>* pixels) {
    const int w = movie.width, h = movie.height;
    pixels->assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        // Dividing by h - 1 gives the last row exactly the bottom colour. The parser's minimum
        // height of 16 keeps the divisor above zero.
        const u32 sky = Mix(movie.skyTop, movie.skyBottom, static_cast<f32>(y) / static_cast<f32>(h - 1));
        std::fill(pixels->begin() + static_cast<ptrdiff_t>(y) * w, pixels->begin() + static_cast<ptrdiff_t>(y + 1) * w,
                  sky);
    }
    // The last frame lands exactly on the second position: frame 49 of 50 gives t = 1. A movie of
    // one frame stays at the first position.
    const f32 t = movie.frames > 1 ? static_cast<f32>(frame) / static_cast<f32>(movie.frames - 1) : 0.0f;
    for (const MovieShape& s : movie.shapes) {
        const f32 cx = s.x0 + (s.x1 - s.x0) * t, cy = s.y0 + (s.y1 - s.y0) * t;
        const f32 halfW = s.disc ? s.width : s.width / 2, halfH = s.disc ? s.width : s.height / 2;
        // Clips the shape's bounds to the picture, so one partly or wholly outside never writes
        // past the pixels. With cx = 10 and halfW = 20, left is 0 instead of -10 and right is 31.
        const int left = std::max(0, static_cast<int>(cx - halfW)), right = std::min(w, static_cast<int>(cx + halfW) + 1);
        const int top = std::max(0, static_cast<int>(cy - halfH)), bottom = std::min(h, static_cast<int>(cy + halfH) + 1);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                // Tests the pixel's centre. The box takes its left and top edges but not its right
                // and bottom ones, so a box 4 wide at cx = 10 covers exactly columns 8 to 11.
                const f32 dx = static_cast<f32>(x) + 0.5f - cx, dy = static_cast<f32>(y) + 0.5f - cy;
                const bool inside = s.disc ? dx * dx + dy * dy <= s.width * s.width
                                           : dx >= -halfW && dx < halfW && dy >= -halfH && dy < halfH;
                if (inside) (*pixels)[static_cast<size_t>(y) * w + x] = s.colour;
            }
        }
    }
}
