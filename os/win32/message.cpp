/*
 * Keeps the window message queue and fills it from SDL2 input, injected events and posts. A peek
 * first runs Pump, which passes events through Os_TranslateEvent; that updates the shared key and
 * button state and appends messages or calls the window layer directly. The program's loop then
 * takes a message with PeekMessageA, may give it to TranslateMessage to put a character at the
 * front of the queue, and hands it to DispatchMessageA, which calls the window's procedure. The
 * queues and flags have no lock, so these calls belong on one thread.
 */
#include "os/win32/message.h"

#include <SDL.h>

#include <chrono>
#include <deque>
#include <thread>

#include "os/win32/errors.h"
#include "os/win32/eventhook.h"
#include "os/win32/hook.h"
#include "os/win32/window.h"
#include "os/win32/window_internal.h"

namespace {

// Windows belong to the thread that runs the message loop; so does the queue.
std::deque<MSG> g_posted;
// Quitting is a flag and not a queue entry, so it can be held back until no posted message
// matches; a second PostQuitMessage before it is taken just replaces the code.
bool g_quitPosted = false;
int g_quitCode = 0;

struct InjectedEvent {
    HWND hwnd;
    SDL_Event event;
};
std::deque<InjectedEvent> g_injected;

// Keyboard and mouse state as the messages so far have told it.
bool g_shiftDown = false;
bool g_controlDown = false;
bool g_altDown = false;
WPARAM g_buttons = 0;

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_posted.push_back(MSG{hwnd, message, wParam, lParam, 0, POINT{0, 0}});
}

// Letters, digits, F1 to F12 and keypad 1 to 9 are unbroken runs in both key sets, so an offset
// maps them: SDLK_c gives 'A' + 2 = 0x43 and SDLK_KP_3 gives 0x60 + 1 + 2 = 0x63. Left and right
// Shift, Control and Alt share one code each; 0 means no mapping, and TranslateKey drops the key.
UINT VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<UINT>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<UINT>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<UINT>(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + static_cast<UINT>(key - SDLK_KP_1);
    switch (key) {
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT: return VK_MENU;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_END: return VK_END;
        case SDLK_HOME: return VK_HOME;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_LGUI: return VK_LWIN;
        case SDLK_RGUI: return VK_RWIN;
        case SDLK_KP_0: return VK_NUMPAD0;
        case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        case SDLK_KP_PERIOD: return VK_DECIMAL;
        case SDLK_KP_DIVIDE: return VK_DIVIDE;
        case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDLK_SCROLLLOCK: return VK_SCROLL;
        case SDLK_SEMICOLON: return VK_OEM_1;
        case SDLK_EQUALS: return VK_OEM_PLUS;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_BACKQUOTE: return VK_OEM_3;
        case SDLK_LEFTBRACKET: return VK_OEM_4;
        case SDLK_BACKSLASH: return VK_OEM_5;
        case SDLK_RIGHTBRACKET: return VK_OEM_6;
        case SDLK_QUOTE: return VK_OEM_7;
        default: return 0;
    }
}

void TranslateKey(HWND hwnd, const SDL_KeyboardEvent& key) {
    const UINT vk = VirtualKey(key.keysym.sym);
    if (vk == 0) return;
    const bool down = key.type == SDL_KEYDOWN;
    // The modifier state changes before the hooks are asked, so it follows even a key that a hook
    // swallows.
    if (vk == VK_SHIFT) g_shiftDown = down;
    if (vk == VK_CONTROL) g_controlDown = down;
    if (vk == VK_MENU) g_altDown = down;
    // Keys pressed with Alt held, Alt itself and F10 are system keys. Alt's
    // own release is one too.
    const bool system = g_altDown || vk == VK_MENU || vk == VK_F10;
    // The low word is the repeat count, kept at 1; bit 29 marks Alt, bit 30 a key that was already
    // down and bit 31 a release. Without Alt, an auto-repeated press gives 0x40000001 and a
    // release 0xC0000001.
    LPARAM lParam = 1;
    if (g_altDown) lParam |= 1L << 29;
    if (!down) {
        lParam |= 3L << 30;
    } else if (key.repeat) {
        lParam |= 1L << 30;
    }
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    if (Os_KeyboardHooksSwallow(message, vk, g_altDown)) return;
    Post(hwnd, message, vk, lParam);
}

WPARAM MouseKeys() {
    return g_buttons | (g_shiftDown ? MK_SHIFT : 0) | (g_controlDown ? MK_CONTROL : 0);
}

void TranslateButton(HWND hwnd, const SDL_MouseButtonEvent& button) {
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    UINT message;
    WPARAM flag;
    switch (button.button) {
        case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; flag = MK_LBUTTON; break;
        case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; flag = MK_RBUTTON; break;
        case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; flag = MK_MBUTTON; break;
        default: return;
    }
    // The held set is updated before MouseKeys reads it, so a press carries its own flag and its
    // release does not: left down with Shift held gives 0x0001 | 0x0004 = 0x0005, and left up then
    // gives 0x0004.
    g_buttons = down ? (g_buttons | flag) : (g_buttons & ~flag);
    Post(hwnd, message, MouseKeys(), MAKELPARAM(button.x, button.y));
}

// Focus, minimising and size changes go straight to the window layer; only a close request is
// queued.
void TranslateWindowEvent(HWND hwnd, const SDL_WindowEvent& window) {
    switch (window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: Os_WindowActivate(hwnd, true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Os_WindowActivate(hwnd, false); break;
        case SDL_WINDOWEVENT_MINIMIZED: Os_WindowSetIconic(hwnd, true); break;
        case SDL_WINDOWEVENT_RESTORED: Os_WindowSetIconic(hwnd, false); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: Os_WindowClientResized(hwnd, window.data1, window.data2); break;
        case SDL_WINDOWEVENT_CLOSE: Post(hwnd, WM_CLOSE, 0, 0); break;
        default: break;
    }
}

Uint32 EventWindowId(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT: return e.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return e.key.windowID;
        case SDL_MOUSEMOTION: return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return e.button.windowID;
        default: return 0;
    }
}

// Turns pending SDL2 events and injected ones into messages.
void Pump() {
    // Injected events go first, and also off screen, where SDL2 is not polled at all. Each is
    // copied and removed before it is translated, so one injected meanwhile is handled by the same
    // loop.
    while (!g_injected.empty()) {
        InjectedEvent injected = g_injected.front();
        g_injected.pop_front();
        if (IsWindow(injected.hwnd)) Os_TranslateEvent(injected.hwnd, injected.event);
    }
    if (Os_VideoOffscreen()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            // A quit event names no window, so each top-level window gets its own WM_CLOSE.
            for (HWND hwnd : Os_TopLevelWindows()) Os_TranslateEvent(hwnd, e);
            continue;
        }
        HWND hwnd = Os_WindowFromSdlId(EventWindowId(e));
        if (hwnd) Os_TranslateEvent(hwnd, e);
    }
}

// A null hwnd accepts messages for any window or none, -1 only those posted without a window, and
// another value just that window's. The range includes both ends, and 0 to 0 switches it off:
// 0x0100 to 0x0102 lets through WM_KEYDOWN, WM_KEYUP and WM_CHAR.
bool Matches(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (hwnd == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd != nullptr) return false;
    } else if (hwnd != nullptr && m.hwnd != hwnd) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
}

}  // namespace

void Os_TranslateEvent(HWND hwnd, const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT: TranslateWindowEvent(hwnd, e.window); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: TranslateKey(hwnd, e.key); break;
        case SDL_MOUSEMOTION: Post(hwnd, WM_MOUSEMOVE, MouseKeys(), MAKELPARAM(e.motion.x, e.motion.y)); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: TranslateButton(hwnd, e.button); break;
        case SDL_QUIT: Post(hwnd, WM_CLOSE, 0, 0); break;  // the user asks the program to end
        default: break;
    }
}

void Os_InjectEvent(HWND hwnd, const SDL_Event& event) { g_injected.push_back(InjectedEvent{hwnd, event}); }

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    Pump();
    for (auto it = g_posted.begin(); it != g_posted.end();) {
        if (it->hwnd && !IsWindow(it->hwnd)) {  // its window is gone
            it = g_posted.erase(it);
            continue;
        }
        if (Matches(*it, hwnd, filterMin, filterMax)) {
            *msg = *it;
            if (removeFlags & PM_REMOVE) g_posted.erase(it);
            return TRUE;
        }
        ++it;
    }
    // WM_QUIT comes once the posted messages are taken, whatever the message
    // range; a look at one window's messages leaves it for the main loop.
    if (g_quitPosted && hwnd == nullptr) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0, 0, POINT{0, 0}};
        // A look without PM_REMOVE leaves the flag set, so the quit is reported again.
        if (removeFlags & PM_REMOVE) g_quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

// Only key presses can yield a character, and only letters, digits, Space, Enter, Escape,
// Backspace and Tab do. The result tells whether this was a key message, not whether a character
// was queued.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    const bool system = msg->message == WM_SYSKEYDOWN;
    if (msg->message != WM_KEYDOWN && !system) {
        return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    }
    const UINT vk = static_cast<UINT>(msg->wParam);
    UINT ch = 0;
    if (vk >= 'A' && vk <= 'Z') {
        // Virtual keys for letters are the capitals' codes, so without Shift 0x41 becomes 0x41 -
        // 0x41 + 0x61 = 0x61, 'a'.
        ch = g_shiftDown ? vk : vk - 'A' + 'a';
    } else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK ||
               vk == VK_TAB) {
        ch = vk;
    }
    // The character is read before any other waiting message.
    if (ch != 0) g_posted.push_front(MSG{msg->hwnd, static_cast<UINT>(system ? WM_SYSCHAR : WM_CHAR), ch, msg->lParam, 0, POINT{0, 0}});
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    WNDPROC proc = Os_WindowProc(msg->hwnd);
    return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) DestroyWindow(hwnd);
    return 0;
}

// Runs the window procedure at once in the caller, ahead of whatever is queued; the message never
// enters g_posted.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = Os_WindowProc(hwnd);
    if (!proc) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return proc(hwnd, message, wParam, lParam);
}

// A null hwnd is allowed and queues a message that belongs to no window.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Post(hwnd, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    g_quitPosted = true;
    g_quitCode = exitCode;
}

BOOL WaitMessage() {
    // Anything already queued ends the wait at once, whatever its window or message number.
    if (!g_posted.empty() || !g_injected.empty() || g_quitPosted) return TRUE;
    // Waits are bounded: callers look again, and nothing can wake an
    // off-screen program but its own posts.
    if (Os_VideoOffscreen()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else {
        // Given a null pointer, SDL2 leaves the event in its own queue, so the next Pump still
        // finds it. A timeout returns TRUE as well, so TRUE does not promise a message.
        SDL_WaitEventTimeout(nullptr, 100);
    }
    return TRUE;
}
