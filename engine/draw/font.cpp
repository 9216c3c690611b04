#include "engine/draw/font.h"

// PLACEHOLDER
void Font_Init(u32, u32) {}

// PLACEHOLDER
void Font_Shutdown() {}

// PLACEHOLDER: no font.
BitmapFont* Font_Load(const char*, const char*) { return nullptr; }
