#pragma once
// Bitmap fonts and text drawing: ".met" fonts of the 2D toolkit, or the
// built-in stroke font when no file is named or a file cannot be read.
// Positions and sizes are given in a 640 x 480 frame scaled to the screen.
#include "base/types.h"

struct BlockPool;
struct Font2d;
struct StrokeFont;

constexpr u32 FONT_NAME_CHARS = 32;
// Formatted text is cut to this many characters.
constexpr u32 FONT_TEXT_CHARS = 1023;

enum : u8 {
    FONT_MET = 1,     // uses font2d
    FONT_STROKE = 2,  // uses strokeFont
};

struct BitmapFont {
    u8 flags;
    char name[FONT_NAME_CHARS];
    Font2d* font2d;
    StrokeFont* strokeFont;
    f32 scale;        // already times the screen-width factor
    u8 colour[4];     // red, green, blue, alpha
    f32 lineSpacing;  // factor on the line height in a wrapped box
};

// The font pool and text brush for a picture of the size; screen scaling on.
// The application's screen at this time is the one the picture is shown on
// (larger or smaller with viewport effects): text keeps its size there.
void Font_Init(u32 screenWidth, u32 screenHeight);
void Font_Shutdown();
BlockPool* Font_GetPool();
void Font_SetScreenScaling(u32 on);

// The ".met" font name of the folder under "Fonts"; without a name, or when
// the file cannot be read, the built-in font. Null only when the pool is full.
BitmapFont* Font_Load(const char* name, const char* folder);
void Font_Release(BitmapFont* font);
// Font_Release under its other name: no step of the game uses this one, tests do.
void Font_Destroy(BitmapFont* font);

void Font_SetScale(BitmapFont* font, f32 scale);
void Font_SetSpacing(BitmapFont* font, f32 lineSpacing);
void Font_SetColour(BitmapFont* font, const u8 rgba[4]);
void Font_SetAlpha(BitmapFont* font, f32 alpha);
// Extra spacing between the characters of a ".met" font, in units of its
// height.
void Font_SetCharGap(BitmapFont* font, f32 gap);

f32 Font_GetLineHeight(const BitmapFont* font);
f32 Font_GetTextWidth(const BitmapFont* font, const char* format, ...);

// With anchor 1 a negative x counts from the right edge and a negative y
// from the bottom edge. Nothing is drawn outside a camera update.
void Font_DrawText(BitmapFont* font, f32 x, f32 y, const char* text, u32 anchor);
void Font_Printf(BitmapFont* font, f32 x, f32 y, const char* format, ...);
// Centred on the screen's width.
void Font_PrintfCentred(BitmapFont* font, f32 y, const char* format, ...);
// Ending at x.
void Font_PrintfRight(BitmapFont* font, f32 x, f32 y, const char* format, ...);
// Word-wrapped into a box (height 0: no limit); "\n" written as the two
// characters backslash and n breaks a line.
void Font_PrintfBox(BitmapFont* font, f32 x, f32 y, f32 width, f32 height, u32 centre, const char* format, ...);
