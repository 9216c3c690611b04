#pragma once
// Bitmap fonts and text drawing.
#include "base/types.h"

struct BitmapFont;

// The font pool and text brush for a screen of the size.
void Font_Init(u32 screenWidth, u32 screenHeight);
void Font_Shutdown();
// The ".met" font name of the folder; without a name, the built-in font.
BitmapFont* Font_Load(const char* name, const char* folder);
