/*
 * Breaks a text into lines that fit a width and hands them one by one to a callback; drawing is
 * one such callback. FontBox_Layout asks NextLine for each line, and NextLine measures ever
 * shorter prefixes. They are copied into one shared Work buffer because FontBox_Width takes a
 * terminated string, so a text is to be no longer than FONT_TEXT_CHARS.
 */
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
    // Both characters of a marker must lie inside the prefix; one split by its end is not found.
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
    // Each change to n starts a new pass, so the shorter prefix is measured again. With room for
    // six equal characters, "one two" goes from 7 to 6, walks back to 4 and drops the space: 3
    // characters.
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
                // A hyphen stays on the line, so n is kept.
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

void FontBox_Layout(const BitmapFont* font, f32 width, f32 height, const char* text, FontBoxLine emit, void* user) {
    if (!font || !text) return;
    Work work;
    const f32 step = Font_GetLineHeight(font) * font->lineSpacing;
    f32 lineIndex = 0.0f;
    const char* rest = text;
    while (*rest) {
        const std::size_t length = std::strlen(rest);
        if (FontBox_Width(font, rest) <= width && FindMarker(rest, length) == length) {
            emit(rest, lineIndex, user);
            return;
        }
        // With a step of 10 and a height of 20, indices 0, 1 and 2 pass and 3 ends the box.
        if (height != 0.0f && step * lineIndex > height) return;
        const Line line = NextLine(font, rest, width, &work);
        std::memcpy(work.line, rest, line.length);
        work.line[line.length] = '\0';
        emit(work.line, lineIndex, user);
        lineIndex += line.length ? 1.0f : 0.5f;
        rest += line.consumed;
        // Uses up the space at the break, which also moves past a leading space that NextLine left
        // unconsumed.
        if (*rest == ' ') ++rest;
    }
}

void FontBox_Draw(BitmapFont* font, f32 x, f32 y, f32 width, f32 height, u32 centre, const char* text) {
    // Only a lambda without captures converts to FontBoxLine, so the arguments travel through the
    // user pointer.
    struct Box {
        BitmapFont* font;
        f32 x, y, width, step;
        u32 centre;
    };
    if (!font) return;
    Box box = {font, x, y, width, Font_GetLineHeight(font) * font->lineSpacing, centre};
    FontBox_Layout(
        font, width, height, text,
        [](const char* line, f32 lineIndex, void* user) {
            const Box& b = *static_cast<const Box*>(user);
            const f32 left = b.centre ? b.x + (b.width - FontBox_Width(b.font, line)) * 0.5f : b.x;
            // Anchor 0, since a line wider than its box can start at a negative x that is meant as
            // it stands.
            Font_DrawText(b.font, left, b.y + b.step * lineIndex, line, 0);
        },
        &box);
}
