#pragma once
// The engine's host as the drawing tests see it: a screen whose size the
// test sets (640 x 480 by default) and the engine's root frame.
#include "base/types.h"

struct Frame;

extern u32 g_fakeScreenWidth;
extern u32 g_fakeScreenHeight;
extern Frame* g_fakeRootFrame;
extern void* g_fakeWindow;
