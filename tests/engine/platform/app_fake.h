#pragma once
// The engine's host as the input and movie tests see it: a main window, a
// 640 x 480 screen, mouse buttons the test sets and a count of the times the
// blank window's messages were dispatched.
#include "base/types.h"

extern u32 g_fakeMouseButtons[2];
extern u32 g_fakeBlankWindowPumps;
