#pragma once
// The keyboard's scan codes by SDL scancode and by name.
#include "base/types.h"

// The scan code of an SDL scancode; 0 for a key without one.
u8 Key_ScanCodeFromSdl(int sdlScancode);

// The scan code of a key name as dik.h spells it without "DIK_", without
// regard to case; -1 for an unknown name.
int Key_ScanCodeFromName(const char* name);
