#include "engine/draw/font.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/blockpool.h"
#include "engine/core/filesys.h"
#include "engine/core/host.h"
#include "engine/draw/camera.h"
#include "engine/draw/colour.h"
#include "engine/draw/fontbox.h"
#include "engine/draw/fontstroke.h"
#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/tool/2d/toolkit2d.h"

namespace {

constexpr f32 kPerWidth = 0.0015625f;      // 1 / 640
constexpr f32 kPerHeight = 0.0020833334f;  // 1 / 480
constexpr f32 kStrokeHeight = 10.0f;

struct FontModule {
    BlockPool* pool;
    Brush2d* brush;
    u32 scaling;
    u32 screenWidth;  // the picture drawn into
    u32 screenHeight;
    u32 shownWidth;  // the screen that picture is shown on
    u32 shownHeight;
};

FontModule g_fonts = {};

// Formatted text, cut to the limit.
void Format(char (&out)[FONT_TEXT_CHARS + 1], const char* format, va_list args) {
    if (std::vsnprintf(out, sizeof(out), format ? format : "", args) < 0) out[0] = '\0';
}

// The 640 x 480 frame onto the picture drawn into.
f32 PictureFactorX() { return static_cast<f32>(g_fonts.screenWidth) * kPerWidth; }
f32 PictureFactorY() { return static_cast<f32>(g_fonts.screenHeight) * kPerHeight; }
f32 ScreenFactorX() { return g_fonts.scaling ? PictureFactorX() : 1.0f; }
f32 ScreenFactorY() { return g_fonts.scaling ? PictureFactorY() : 1.0f; }

// Columns and rows of the picture drawn into per column and row of the
// screen. With viewport effects the picture is a square texture shown scaled
// on the screen: a text keeps its size on the screen only when its pixels are
// counted there, not in the texture.
f32 PictureColumnsPerScreenColumn() {
    if (g_fonts.shownWidth == 0 || g_fonts.screenWidth == 0) return 1.0f;
    return static_cast<f32>(g_fonts.screenWidth) / static_cast<f32>(g_fonts.shownWidth);
}

f32 PictureRowsPerScreenRow() {
    if (g_fonts.shownHeight == 0 || g_fonts.screenHeight == 0) return 1.0f;
    return static_cast<f32>(g_fonts.screenHeight) / static_cast<f32>(g_fonts.shownHeight);
}

// A ".met" font's height in toolkit units at scale 1: the toolkit measures
// a pixel of the picture drawn into.
f32 MetPixelHeight(const BitmapFont* font) {
    return Font2dGetPixelHeight(font->font2d) * PictureRowsPerScreenRow();
}

// The game's strings are UTF-8. A font with characters of code 128 and
// above reads its strings two bytes a character, low byte first: the text is
// handed to it so, each UTF-8 sequence as its code, ended by two zero bytes.
// A malformed sequence is dropped; a text longer than the buffer is cut.
struct WideText {
    char bytes[(FONT_TEXT_CHARS + 1) * 2];
};

const char* FontString(const Font2d* font, const char* text, WideText* wide) {
    if (!(font->flags & Font2dFlagTwoByteCodes)) return text;
    const auto* s = reinterpret_cast<const u8*>(text);
    std::size_t n = 0;
    while (*s && n + 2 < sizeof wide->bytes) {
        u32 code = s[0];
        std::size_t length = 1;
        if (s[0] >= 0x80) {
            const bool two = (s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80;
            const bool three = (s[0] & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80;
            if (two) code = (s[0] & 0x1Fu) << 6 | (s[1] & 0x3Fu), length = 2;
            else if (three) code = (s[0] & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu), length = 3;
            if ((!two && !three) || code < 0x80) {
                ++s;
                continue;
            }
        }
        s += length;
        wide->bytes[n++] = static_cast<char>(code & 0xFF);
        wide->bytes[n++] = static_cast<char>(code >> 8);
    }
    wide->bytes[n] = wide->bytes[n + 1] = '\0';
    return wide->bytes;
}

void SetDrawStates() {
    RenderStateSet(RenderStateVertexAlphaEnable, 1);
    RenderStateSet(RenderStateSrcBlend, 5);
    RenderStateSet(RenderStateDestBlend, 6);
    RenderStateSet(RenderStateZWriteEnable, 0);
    RenderStateSet(RenderStateZTestEnable, 0);
    RenderStateSet(RenderStateTextureFilter, 2);
}

}  // namespace

void Font_Init(u32 screenWidth, u32 screenHeight) {
    if (!g_fonts.brush) g_fonts.brush = Brush2dCreate();
    Font2dSetPath("");
    if (!g_fonts.pool) g_fonts.pool = BlockPool_Create(sizeof(BitmapFont), 0);
    g_fonts.scaling = 1;
    g_fonts.screenWidth = screenWidth;
    g_fonts.screenHeight = screenHeight;
    g_fonts.shownWidth = Host_ScreenWidth();
    g_fonts.shownHeight = Host_ScreenHeight();
    StrokeFont_BuildGlyphs();
}

void Font_Shutdown() {
    if (g_fonts.brush) Brush2dDestroy(g_fonts.brush);
    if (g_fonts.pool) {
        BlockPool_Iterate(
            g_fonts.pool,
            [](void* block, void*) -> u32 {
                Font_Release(static_cast<BitmapFont*>(block));
                return 0;
            },
            nullptr);
        BlockPool_Release(g_fonts.pool);
    }
    g_fonts = FontModule{};
}

BlockPool* Font_GetPool() { return g_fonts.pool; }
void Font_SetScreenScaling(u32 on) { g_fonts.scaling = on ? 1 : 0; }

BitmapFont* Font_Load(const char* name, const char* folder) {
    if (!g_fonts.pool) return nullptr;
    auto* font = static_cast<BitmapFont*>(BlockPool_Alloc(g_fonts.pool));
    if (!font) return nullptr;
    char path[256];
    std::snprintf(path, sizeof(path), folder && folder[0] ? "Fonts\\%s\\" : "Fonts\\", folder);
    const char* resolved = Fs_ResolvePath(path, 1);
    Font2dSetPath(resolved ? resolved : "");
    Font_SetScale(font, 1.0f);
    font->lineSpacing = 1.0f;
    const u8 white[4] = {255, 255, 255, 255};
    std::memcpy(font->colour, white, sizeof(white));
    font->flags = 0;
    if (name) {
        font->font2d = Font2dRead(name);
        if (!font->font2d) {
            BlockPool_Free(g_fonts.pool, font);
            return Font_Load(nullptr, nullptr);
        }
        std::snprintf(font->name, sizeof(font->name), "%s", name);
        font->flags = FONT_MET;
        return font;
    }
    font->strokeFont = StrokeFont_Create(kStrokeHeight, kStrokeHeight, 0xFFFFFFFFu);
    if (!font->strokeFont) {
        BlockPool_Free(g_fonts.pool, font);
        return nullptr;
    }
    font->flags = FONT_STROKE;
    return font;
}

void Font_Release(BitmapFont* font) {
    if (!font || !g_fonts.pool) return;
    if (font->font2d) Font2dDestroy(font->font2d);
    if (font->strokeFont) StrokeFont_Destroy(font->strokeFont);
    BlockPool_Free(g_fonts.pool, font);
}

void Font_Destroy(BitmapFont* font) { Font_Release(font); }

void Font_SetScale(BitmapFont* font, f32 scale) {
    if (!font) return;
    const u32 width = Host_ScreenWidth();
    font->scale = scale * static_cast<f32>(width) * kPerWidth;
    // Measured against the screen the fonts started on: a viewport-effects
    // texture of another width is no change of the screen.
    if (width != g_fonts.shownWidth && width != 640) font->scale *= static_cast<f32>(g_fonts.shownWidth) * kPerWidth;
}

void Font_SetSpacing(BitmapFont* font, f32 lineSpacing) {
    if (font) font->lineSpacing = lineSpacing;
}

void Font_SetColour(BitmapFont* font, const u8 rgba[4]) {
    if (!font || !rgba) return;
    std::memcpy(font->colour, rgba, 4);
    if (font->strokeFont) StrokeFont_SetColour(font->strokeFont, Colour_MakeARGB(rgba[3], rgba[0], rgba[1], rgba[2]));
}

void Font_SetAlpha(BitmapFont* font, f32 alpha) {
    if (!font) return;
    const u8 rgba[4] = {font->colour[0], font->colour[1], font->colour[2], Colour_ByteFromUnit(alpha)};
    Font_SetColour(font, rgba);
}

void Font_SetCharGap(BitmapFont* font, f32 gap) {
    if (font && font->font2d) Font2dSetIntergapSpacing(font->font2d, gap);
}

f32 Font_GetLineHeight(const BitmapFont* font) {
    if (!font) return 0.0f;
    if (font->font2d) return MetPixelHeight(font) * font->scale;
    return kStrokeHeight * font->scale;
}

f32 FontBox_Width(const BitmapFont* font, const char* text) {
    if (!font) return 0.0f;
    if (font->font2d) {
        WideText wide;
        return Font2dGetStringWidth(font->font2d, FontString(font->font2d, text, &wide), MetPixelHeight(font)) *
               font->scale;
    }
    return static_cast<f32>(std::strlen(text)) * kStrokeHeight * font->scale;
}

f32 Font_GetTextWidth(const BitmapFont* font, const char* format, ...) {
    char text[FONT_TEXT_CHARS + 1];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    return FontBox_Width(font, text);
}

void Font_DrawText(BitmapFont* font, f32 x, f32 y, const char* text, u32 anchor) {
    if (!font || !text || !Camera_IsUpdating()) return;
    const f32 sx = ScreenFactorX(), sy = ScreenFactorY();
    if (anchor == 1) {
        if (x < 0.0f) x += 640.0f;
        if (y < 0.0f) y += 480.0f;
    }
    SetDrawStates();
    if (font->font2d) {
        // The toolkit's y grows upwards.
        Vector2 position = {sx * x, (480.0f - y) * sy};
        const RGBA colour = {font->colour[0], font->colour[1], font->colour[2], font->colour[3]};
        Brush2dSetRGBA(g_fonts.brush, &colour, &colour, &colour, &colour);
        WideText wide;
        Font2dRenderString(font->font2d, FontString(font->font2d, text, &wide), MetPixelHeight(font) * font->scale,
                           &position, g_fonts.brush);
        return;
    }
    // The stroke font draws in pixels of the picture, whatever the switch:
    // the pen goes from the 640 x 480 frame onto the picture, and the glyph
    // size (the scale carries the screen factor) from screen pixels onto
    // picture pixels, so that the text lands where, and as large as, it
    // would on a picture of the screen's size.
    const f32 size = kStrokeHeight * font->scale;
    StrokeFont_SetSize(font->strokeFont, size * PictureColumnsPerScreenColumn(), size * PictureRowsPerScreenRow());
    RenderStateSet(RenderStateTextureRaster, 0);
    StrokeFont_Draw(font->strokeFont, text, PictureFactorX() * x, PictureFactorY() * y);
}

void Font_Printf(BitmapFont* font, f32 x, f32 y, const char* format, ...) {
    char text[FONT_TEXT_CHARS + 1];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    Font_DrawText(font, x, y, text, 1);
}

void Font_PrintfCentred(BitmapFont* font, f32 y, const char* format, ...) {
    char text[FONT_TEXT_CHARS + 1];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    Font_DrawText(font, 320.0f - FontBox_Width(font, text) * 0.5f, y, text, 0);
}

void Font_PrintfRight(BitmapFont* font, f32 x, f32 y, const char* format, ...) {
    char text[FONT_TEXT_CHARS + 1];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    Font_DrawText(font, x - FontBox_Width(font, text), y, text, 0);
}

void Font_PrintfBox(BitmapFont* font, f32 x, f32 y, f32 width, f32 height, u32 centre, const char* format, ...) {
    char text[FONT_TEXT_CHARS + 1];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    FontBox_Draw(font, x, y, width, height, centre, text);
}
