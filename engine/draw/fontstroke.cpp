/*
 * Turns a table of digit strings into line strokes and draws text with them.
 * StrokeFont_BuildGlyphs must run first: it fills the one glyph table that all fonts share, and
 * until then StrokeFont_Glyph finds no strokes. StrokeFont_Draw looks up each character and writes
 * the end points into the font's own vertex array, where depth and colour already stand from
 * StrokeFont_Create and StrokeFont_SetColour.
 */
#include "engine/draw/fontstroke.h"

#include <cstdlib>

namespace {

constexpr u32 kGlyphs = 58;
// The fullest glyphs of the table, % and @, take 9 strokes.
constexpr u32 kGlyphStrokes = 16;
// A glyph is at most 128 units wide, so at least 64 units of each advance are the gap to the next.
constexpr f32 kAdvance = 192.0f;

// Each glyph as polylines separated by blanks; a polyline is a run of digit
// pairs x y on a 0..8 grid (16 units a step), y upwards. Codes 33 to 90.
constexpr const char* kGlyphText[kGlyphs] = {
    "4843 4140",                   // !
    "3836 5856",                   // "
    "3137 5157 1373 1575",         // #
    "771714747111 4840",           // $
    "0088 0626280806 6080826260",  // %
    "802637574613114172",          // &
    "4846",                        // '
    "68464260",                    // (
    "28464220",                    // )
    "4147 1573 1375",              // *
    "4147 1474",                   // +
    "4230",                        // ,
    "1474",                        // -
    "4140",                        // .
    "0088",                        // /
    "0080880800",                  // 0
    "8088",                        // 1
    "088884040080",                // 2
    "08888000 0484",               // 3
    "080484 8880",                 // 4
    "880804848000",                // 5
    "880800808404",                // 6
    "088820",                      // 7
    "0080880800 0484",             // 8
    "840408888000",                // 9
    "4544 4140",                   // :
    "4544 4230",                   // ;
    "771471",                      // <
    "1373 1575",                   // =
    "117477",                      // >
    "174877764443 4140",           // ?
    "63333565628288080080",        // @
    "004880 2464",                 // A
    "000868866404 64826000",       // B
    "88080080",                    // C
    "000848844000",                // D
    "88080080 0464",               // E
    "880800 0464",                 // F
    "880800808444",                // G
    "0008 8088 0484",              // H
    "0888 4840 0080",              // I
    "88800002",                    // J
    "0008 880480",                 // K
    "080080",                      // L
    "0008448880",                  // M
    "00088088",                    // N
    "0080880800",                  // O
    "0008888404",                  // P
    "0080880800 4480",             // Q
    "0008888404 4480",             // R
    "880804848000",                // S
    "0888 4840",                   // T
    "08008088",                    // U
    "084088",                      // V
    "0820446088",                  // W
    "0088 0880",                   // X
    "0844 8844 4440",              // Y
    "08880080",                    // Z
};

struct Glyph {
    u8 strokes[kGlyphStrokes][4];
    u32 count;
};

Glyph g_glyphs[kGlyphs];

u8 GridValue(char digit) { return static_cast<u8>((digit - '0') * 16); }

// Each run must hold an even number of digits, since p moves by two and an odd one would carry it
// over the blank or the terminator. The glyph for 2, "088884040080", has six points and so gives
// five strokes, the first from (0, 128) to (128, 128).
void Parse(const char* text, Glyph* glyph) {
    glyph->count = 0;
    const char* p = text;
    while (*p) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        // A polyline: each further point makes a stroke from the one before.
        u8 x = GridValue(p[0]), y = GridValue(p[1]);
        p += 2;
        while (*p && *p != ' ' && glyph->count < kGlyphStrokes) {
            const u8 nx = GridValue(p[0]), ny = GridValue(p[1]);
            u8* s = glyph->strokes[glyph->count++];
            s[0] = x;
            s[1] = y;
            s[2] = nx;
            s[3] = ny;
            x = nx;
            y = ny;
            p += 2;
        }
    }
}

}  // namespace

void StrokeFont_BuildGlyphs() {
    for (u32 i = 0; i < kGlyphs; ++i) Parse(kGlyphText[i], &g_glyphs[i]);
}

const u8 (*StrokeFont_Glyph(char c, u32* count))[4] {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // 'A' (65) gives 32, a space gives -1 and '_' (95) gives 62; the last two lie outside the
    // table and have no strokes, yet StrokeFont_Draw still advances the pen for them.
    const i32 index = static_cast<unsigned char>(c) - 33;
    if (index < 0 || index >= static_cast<i32>(kGlyphs) || g_glyphs[index].count == 0) {
        *count = 0;
        return nullptr;
    }
    *count = g_glyphs[index].count;
    return g_glyphs[index].strokes;
}

StrokeFont* StrokeFont_Create(f32 width, f32 height, u32 colour) {
    auto* font = static_cast<StrokeFont*>(std::calloc(1, sizeof(StrokeFont)));
    if (!font) return nullptr;
    font->recipZ = 1.0f;
    const f32 z = Im2DGetNearScreenZ();
    // Depth, recipZ and colour are written once for all vertices, because StrokeFont_Draw sets
    // only x and y.
    for (Im2DVertex& v : font->vertices) v = Im2DVertex{0.0f, 0.0f, z, font->recipZ, colour, 0.0f, 0.0f};
    StrokeFont_SetSize(font, width, height);
    font->colour = colour;
    return font;
}

void StrokeFont_Destroy(StrokeFont* font) { std::free(font); }

void StrokeFont_SetSize(StrokeFont* font, f32 width, f32 height) {
    // The size covers the whole advance, not just the shape: at width 10 the pen moves 10 pixels a
    // character and the strokes cover at most about 6.7 of them.
    font->glyphWidth = width / kAdvance;
    font->glyphHeight = height / kAdvance;
}

void StrokeFont_SetColour(StrokeFont* font, u32 colour) {
    font->colour = colour;
    // All 512 vertices are recoloured, as a later text may use more of them than the last one did.
    for (Im2DVertex& v : font->vertices) v.colour = colour;
}

void StrokeFont_Draw(StrokeFont* font, const char* text, f32 x, f32 y) {
    u32 used = 0;
    f32 pen = x;
    for (const char* c = text; *c; ++c, pen += kAdvance * font->glyphWidth) {
        u32 count;
        const u8(*strokes)[4] = StrokeFont_Glyph(*c, &count);
        // Tested before the strokes are written, so the highest index used is 511. The strokes
        // gathered so far are dropped too, since the only render call comes after the loop.
        if (used + count > STROKE_MAX_STROKES) return;
        for (u32 i = 0; i < count; ++i, ++used) {
            Im2DVertex* v = &font->vertices[2 * used];
            v[0].x = strokes[i][0] * font->glyphWidth + pen;
            // The subtraction turns the grid's upward y into the target's downward y: grid 128
            // lands on y itself, grid 0 two thirds of the font height below.
            v[0].y = (128.0f - strokes[i][1]) * font->glyphHeight + y;
            v[1].x = strokes[i][2] * font->glyphWidth + pen;
            v[1].y = (128.0f - strokes[i][3]) * font->glyphHeight + y;
        }
    }
    // A text of blanks alone leaves used at 0 and makes no call.
    if (used) Im2DRenderPrimitive(PrimTypeLineList, font->vertices, static_cast<i32>(2 * used));
}
