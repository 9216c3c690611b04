#pragma once
// Test hook: hands an SDL2 event to the message queue as if SDL2 had reported
// it for the window. Works off-screen too, where SDL2 video never starts.
// Injected events are turned into messages by the next PeekMessageA.
#include <SDL.h>

#include "os/win32/windef.h"

void Os_InjectEvent(HWND hwnd, const SDL_Event& event);
