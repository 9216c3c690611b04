#include "os/win32/cursor.h"

#include <SDL2/SDL.h>

namespace {

struct ScriptedCursor {
    bool on = false;
    LONG x = 0;
    LONG y = 0;
};
ScriptedCursor g_scripted;

// The window the cursor is measured against: the program shows one window at
// a time, the one with the mouse or the keyboard.
SDL_Window* FocusWindow() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
    SDL_Window* w = SDL_GetMouseFocus();
    return w ? w : SDL_GetKeyboardFocus();
}

}  // namespace

BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    if (g_scripted.on) {
        point->x = g_scripted.x;
        point->y = g_scripted.y;
        return TRUE;
    }
    int x = 0, y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_GetGlobalMouseState(&x, &y);
    point->x = x;
    point->y = y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
    if (!window || !point) return FALSE;
    if (g_scripted.on) return TRUE;
    if (SDL_Window* w = FocusWindow()) {
        int left = 0, top = 0;
        SDL_GetWindowPosition(w, &left, &top);
        point->x -= left;
        point->y -= top;
    }
    return TRUE;
}

void Cursor_SetScripted(BOOL on, LONG x, LONG y) {
    g_scripted.on = on != FALSE;
    g_scripted.x = x;
    g_scripted.y = y;
}
