#pragma once
// The application frame: the main window, the screen size, the mouse buttons
// seen by the window procedure and the main loop's frame timing.
#include "base/types.h"
#include "os/win32/windef.h"

// Makes the next frame measure its time from its own end.
void App_ResetFrameTimer();

HWND App_GetWindow();
u32 App_GetScreenWidth();
u32 App_GetScreenHeight();
// 1 while the button (0 left, 1 right) is down in the main window.
u32 App_GetMouseButton(u32 button);
