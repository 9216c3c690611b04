#pragma once
// The help line at the foot of the front end's screens and of the save and
// load dialogue: which keys do what.
#include "base/types.h"

struct BitmapFont;

// The text in font, scaled like the main font at scale but never to lines
// under a height that reads at 640 x 480, word-wrapped into width from left
// (two lines where a language needs them), the lines' middle at middle.
void HelpLine_Draw(BitmapFont* font, f32 scale, f32 left, f32 width, f32 middle, const char* text);
