#pragma once
// The black topmost window that covers the desktop while a full-screen game
// starts.
#include "base/types.h"
#include "os/win32/windef.h"

// 1 when the window was made.
u32 BlankWindow_Create(HINSTANCE instance);
// Handles the messages waiting for the blank window.
void BlankWindow_Pump();
void BlankWindow_Destroy();
