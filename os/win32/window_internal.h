#pragma once
// What the window and message modules share.
#include <vector>

#include "os/win32/window.h"

union SDL_Event;

// The procedure of a live window, or null.
WNDPROC Os_WindowProc(HWND hwnd);

// The windows without a parent.
std::vector<HWND> Os_TopLevelWindows();

// The window of an SDL2 window id, or null.
HWND Os_WindowFromSdlId(unsigned id);

// Activation as the system does it: WM_ACTIVATEAPP to every window when the
// program gains or loses the foreground, WM_ACTIVATE and the focus messages
// to the window itself.
void Os_WindowActivate(HWND hwnd, bool active);

// The window was minimised or restored by the user.
void Os_WindowSetIconic(HWND hwnd, bool iconic);

// The user resized the window: its client area is now width x height.
void Os_WindowClientResized(HWND hwnd, int width, int height);

// Turns one SDL2 event for the window into messages (message.cpp).
void Os_TranslateEvent(HWND hwnd, const SDL_Event& event);
