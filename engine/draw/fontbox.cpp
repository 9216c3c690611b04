#include "engine/draw/fontbox.h"

#include <cstring>

#include "engine/draw/font.h"

namespace {

struct Work {
    char line[FONT_TEXT_CHARS + 1];
};

// Width of the first n characters.
f32 PrefixWidth(const BitmapFont* font, const char* text, std::size_t n, Work* work) {
    std::memcpy(work->line, text, n);
    work->line[n] = '\0';
    return FontBox_Width(font, work->line);
}

// Position of the first "\n" marker within the first n characters, or n.
std::size_t FindMarker(const char* text, std::size_t n) {
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (text[i] == '\\' && text[i + 1] == 'n') return i;
    return n;
}

bool HasBreak(const char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (text[i] == ' ' || text[i] == '-') return true;
    return false;
}

struct Line {
    std::size_t length;    // characters drawn
    std::size_t consumed;  // characters used up, the line's own and a marker
};

// The next line of the rest of the text.
Line NextLine(const BitmapFont* font, const char* rest, f32 width, Work* work) {
    std::size_t n = std::strlen(rest);
    std::size_t extra = 0;
    bool shortened = false, cutAtBreak = false;
    for (;;) {
        if (n > 0 && PrefixWidth(font, rest, n, work) > width) {
            shortened = true;
            --n;
            continue;
        }
        const std::size_t marker = FindMarker(rest, n);
        if (marker < n) {
            n = marker;
            extra = 2;
            continue;
        }
        if (shortened && !cutAtBreak && n > 0 && HasBreak(rest, n)) {
            const char last = rest[n - 1];
            if (last == ' ') {
                --n;
                cutAtBreak = true;
            } else if (last == '-') {
                cutAtBreak = true;
            } else {
                --n;
                continue;
            }
        }
        break;
    }
    Line line = {n, n + extra};
    // A line that would use up nothing takes one character.
    if (line.consumed == 0 && rest[0] != ' ' && rest[0] != '\0') line.length = line.consumed = 1;
    return line;
}

}  // namespace

void FontBox_Draw(BitmapFont* font, f32 x, f32 y, f32 width, f32 height, u32 centre, const char* text) {
    if (!font || !text) return;
    Work work;
    const f32 step = Font_GetLineHeight(font) * font->lineSpacing;
    f32 lineIndex = 0.0f;
    const auto draw = [&](const char* line) {
        const f32 left = centre ? x + (width - FontBox_Width(font, line)) * 0.5f : x;
        Font_DrawText(font, left, y + step * lineIndex, line, 0);
    };
    const char* rest = text;
    while (*rest) {
        if (FontBox_Width(font, rest) <= width && FindMarker(rest, std::strlen(rest)) == std::strlen(rest)) {
            draw(rest);
            return;
        }
        if (height != 0.0f && step * lineIndex > height) return;
        const Line line = NextLine(font, rest, width, &work);
        std::memcpy(work.line, rest, line.length);
        work.line[line.length] = '\0';
        draw(work.line);
        lineIndex += line.length ? 1.0f : 0.5f;
        rest += line.consumed;
        if (*rest == ' ') ++rest;
    }
}
