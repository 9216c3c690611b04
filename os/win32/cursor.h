#pragma once
// The mouse cursor's position.
#include "os/win32/windef.h"

// The cursor in screen coordinates.
BOOL GetCursorPos(LPPOINT point);

// Screen coordinates into the client coordinates of a window.
BOOL ScreenToClient(HWND window, LPPOINT point);

// Test hook of scripted input: while on, the cursor stands at (x, y) in the
// client coordinates of the window, and screen coordinates equal client ones.
void Cursor_SetScripted(BOOL on, LONG x, LONG y);
