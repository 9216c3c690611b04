#pragma once
// The engine's host as the input tests see it: a main window, a 640 x 480
// screen and mouse buttons the test sets.
#include "base/types.h"

extern u32 g_fakeMouseButtons[2];
