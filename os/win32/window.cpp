/*
 * Keeps a table of window records keyed by handle and drives SDL2 windows from it; the size, style
 * and visibility reported to callers come from the record. Off-screen, and for child windows, a
 * record has no SDL2 window, yet the state changes and their messages go on as usual. Message
 * handlers may destroy windows, so functions look the handle up again after sending instead of
 * keeping a pointer. Two globals hold the activation state: which window is active, and whether
 * the application is.
 */
#include "os/win32/window.h"

#include <SDL.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "os/win32/errors.h"
#include "os/win32/message.h"
#include "os/win32/window_internal.h"

namespace {

struct WindowClass {
    std::string name;
    WNDPROC proc;
    UINT style;
};

// The style field leaves out WS_VISIBLE and WS_MINIMIZE, which are kept in visible and iconic and
// merged back by GetWindowLongA. sdl is null off-screen and for child windows; renderer and
// texture stay null until a frame is first presented.
struct Window {
    HWND handle = nullptr;
    std::string className;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};  // outer rectangle, screen coordinates
    bool visible = false;
    bool iconic = false;
    bool fullscreen = false;
    bool destroying = false;
    HWND parent = nullptr;
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // Size and format the texture was made with; a frame that differs in one of them gets a new
    // texture.
    int textureWidth = 0;
    int textureHeight = 0;
    Uint32 textureFormat = 0;
    unsigned framesPresented = 0;
};

// FindClass returns pointers into this vector, so they go stale once a class is registered or
// removed.
std::vector<WindowClass> g_classes;
// Owns the records through pointers, so a Window* stays valid while other entries come and go, and
// dies with its own entry.
std::map<HWND, std::unique_ptr<Window>> g_windows;
// Handles are never reused, so a stale handle never names a new window.
ULONG_PTR g_nextHandle = 0x10000;
HWND g_activeWindow = nullptr;
// Kept apart from the active window so that a switch between two of the program's own windows does
// not send WM_ACTIVATEAPP.
bool g_appActive = false;

// Our own frame metrics (pixels).
constexpr int kCaptionHeight = 19;
constexpr int kMenuHeight = 19;
constexpr int kThickFrame = 4;
constexpr int kDialogFrame = 3;
constexpr int kThinBorder = 1;
constexpr int kClientEdge = 2;

// Packs WM_ACTIVATE's state into the low word and the minimised flag into the high one: (1, 1)
// gives 0x10001.
constexpr WPARAM MakeWParam(unsigned low, unsigned high) { return (low & 0xFFFF) | ((high & 0xFFFF) << 16); }

Window* Find(HWND hwnd) {
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second.get();
}

// For calls that must report a bad handle; Find is for places where a vanished window is expected
// and the last error should stay as it is.
Window* FindOrFail(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

WindowClass* FindClass(LPCSTR name) {
    if (!name) return nullptr;
    for (WindowClass& c : g_classes)
        if (strcasecmp(c.name.c_str(), name) == 0) return &c;
    return nullptr;
}

// The frame around the client area of a window of this style.
RECT FrameOf(DWORD style, DWORD exStyle, bool menu) {
    // Adjusting an empty rectangle leaves the frame's own extents, with left and top zero or
    // negative: a captioned thick frame gives {-4, -23, 4, 4}.
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, style, menu, exStyle);
    return r;
}

// The outer width less both borders: 808 with a thick frame leaves 800. A window smaller than its
// frame gives 0 rather than a negative width. The menu flag is false because windows here have no
// menu.
int ClientWidth(const Window& w) {
    RECT f = FrameOf(w.style, w.exStyle, false);
    int width = (w.rect.right - w.rect.left) - (f.right - f.left);
    return width > 0 ? width : 0;
}

int ClientHeight(const Window& w) {
    RECT f = FrameOf(w.style, w.exStyle, false);
    int height = (w.rect.bottom - w.rect.top) - (f.bottom - f.top);
    return height > 0 ? height : 0;
}

// WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a nonzero test
// would take a plain border for a title bar.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// The SDL2 window follows the record: client size, position and decoration.
void SyncSdlFrame(Window& w) {
    // While full-screen, the SDL2 window covers the desktop and must not be resized to the record;
    // Os_WindowSetFullscreen calls this again on the way back.
    if (!w.sdl || w.fullscreen) return;
    RECT f = FrameOf(w.style, w.exStyle, false);
    SDL_SetWindowBordered(w.sdl, HasCaption(w.style) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(w.sdl, (w.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    int cw = ClientWidth(w), ch = ClientHeight(w);
    // SDL2 refuses sizes below 1, so an empty client area still becomes one pixel.
    SDL_SetWindowSize(w.sdl, cw > 0 ? cw : 1, ch > 0 ? ch : 1);
    // SDL2 is given the corner of the client area, while rect is the outer frame. Subtracting the
    // negative extent moves inwards: left 100 with a thick frame gives 104.
    SDL_SetWindowPosition(w.sdl, w.rect.left - f.left, w.rect.top - f.top);
}

void SendSize(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    if (w->iconic) {
        SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    } else {
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(ClientWidth(*w), ClientHeight(*w)));
    }
}

void DestroySdl(Window& w) {
    // The texture belongs to the renderer and the renderer to the window, so they go in that
    // order. The pointers are cleared so that a second call does nothing.
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.sdl) SDL_DestroyWindow(w.sdl);
    w.texture = nullptr;
    w.renderer = nullptr;
    w.sdl = nullptr;
}

// SDL2's RGB888 is 32 bits per pixel with an unused top byte, and its RGB555 is 16 bits with an
// unused top bit, so they match the X layouts.
Uint32 SdlFormat(OsPixelLayout layout) {
    switch (layout) {
        case OS_PIXELS_XRGB8888: return SDL_PIXELFORMAT_RGB888;
        case OS_PIXELS_RGB565: return SDL_PIXELFORMAT_RGB565;
        case OS_PIXELS_XRGB1555: return SDL_PIXELFORMAT_RGB555;
    }
    return SDL_PIXELFORMAT_RGB888;
}

void ShowOnScreen(Window& w, const void* pixels, int pitch, int width, int height, OsPixelLayout layout) {
    if (!w.sdl) return;
    // Created at the first frame, so a window that is never drawn to has no renderer. After a
    // failure the next frame tries again.
    if (!w.renderer) {
        w.renderer = SDL_CreateRenderer(w.sdl, -1, 0);
        if (!w.renderer) return;
    }
    Uint32 format = SdlFormat(layout);
    if (!w.texture || w.textureWidth != width || w.textureHeight != height || w.textureFormat != format) {
        if (w.texture) SDL_DestroyTexture(w.texture);
        w.texture = SDL_CreateTexture(w.renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
        w.textureWidth = width;
        w.textureHeight = height;
        w.textureFormat = format;
        // The new size is already recorded, but the null texture still makes the next frame try
        // again.
        if (!w.texture) return;
    }
    SDL_UpdateTexture(w.texture, nullptr, pixels, pitch);
    // Full-screen, the frame's size becomes the logical size, and SDL2 scales it to the desktop
    // with its proportions kept. In a window, 0 by 0 switches that off and the frame is stretched
    // over the client area.
    SDL_RenderSetLogicalSize(w.renderer, w.fullscreen ? width : 0, w.fullscreen ? height : 0);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    // Paints the bars that remain beside or above a scaled frame black.
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
    SDL_RenderPresent(w.renderer);
}

// Returns 0 for no limit, which covers a variable that is unset, empty, not a number, zero or
// negative.
unsigned MaxFrames() {
    const char* v = std::getenv("ORX_MAX_FRAMES");
    if (!v || !*v) return 0;
    long n = std::strtol(v, nullptr, 10);
    return n > 0 ? static_cast<unsigned>(n) : 0;
}

// A copy of the handles, for loops that send messages: a handler may create or destroy windows,
// which could invalidate an iterator into the map. A handle in the copy may be dead by the time it
// is reached.
std::vector<HWND> AllWindows() {
    std::vector<HWND> all;
    for (auto& [handle, w] : g_windows) all.push_back(handle);
    return all;
}

}  // namespace

// The first call decides for the whole run and, unless off-screen is requested, also starts SDL2's
// video. Code here asks this before it creates a window or touches the cursor, so SDL2 is ready by
// then.
bool Os_VideoOffscreen() {
    static const bool offscreen = [] {
        const char* v = std::getenv("ORX_VIDEO");
        if (v && std::strcmp(v, "offscreen") == 0) return true;
        // Set before the video starts, because SDL2 reads it while initialising. It keeps SDL2
        // from catching interrupt and terminate signals and turning them into quit events.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "video: no display (%s), running off-screen\n", SDL_GetError());
            return true;
        }
        // Without a display SDL2 settles for a driver of its own that shows
        // nothing: a window there, or a dialog waiting in it, is never seen.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            std::fprintf(stderr, "video: no display, running off-screen (ORX_VIDEO=offscreen says so at once)\n");
            return true;
        }
        return false;
    }();
    return offscreen;
}

// Starts from 1024 by 768 at 60 Hz and replaces what the host reports. SDL2 gives 0 for an unknown
// refresh rate, in which case 60 stays. Null outputs are skipped.
void Os_DesktopSize(UINT* width, UINT* height, UINT* refreshHz) {
    UINT w = 1024, h = 768, hz = 60;
    SDL_DisplayMode mode;
    if (!Os_VideoOffscreen() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        w = static_cast<UINT>(mode.w);
        h = static_cast<UINT>(mode.h);
        if (mode.refresh_rate > 0) hz = static_cast<UINT>(mode.refresh_rate);
    }
    if (width) *width = w;
    if (height) *height = h;
    if (refreshHz) *refreshHz = hz;
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClass(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    g_classes.push_back(WindowClass{wc->lpszClassName, wc->lpfnWndProc, wc->style});
    // The first class gives 0xC001; 0 is left to mean failure.
    return static_cast<ATOM>(0xC000 + g_classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    WindowClass* c = FindClass(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    for (auto& [handle, w] : g_windows) {
        if (strcasecmp(w->className.c_str(), className) == 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    }
    // c points into the vector, so its distance from the start is the index to erase. c must not
    // be used afterwards.
    g_classes.erase(g_classes.begin() + (c - g_classes.data()));
    return TRUE;
}

// The record enters the table before WM_CREATE is sent, so the window procedure can already use
// its handle. A reply of -1 destroys the window again. The handler may also destroy it on its own,
// which is why IsWindow is asked before showing and before returning.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    const WindowClass* c = FindClass(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    if (parent && !FindOrFail(parent)) return nullptr;
    const bool placed = x != CW_USEDEFAULT;
    // x alone selects default placement, and y is then ignored; width decides for height in the
    // same way.
    if (!placed) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    auto w = std::make_unique<Window>();
    w->handle = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;
    w->className = c->name;
    w->proc = c->proc;
    // Both bits are withheld because the window starts hidden and not minimised; ShowWindow at the
    // end makes it visible, with the messages and activation that go with it.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE);
    w->exStyle = exStyle;
    w->rect = RECT{x, y, x + (width > 0 ? width : 0), y + (height > 0 ? height : 0)};
    w->parent = parent;
    if (!Os_VideoOffscreen() && !(style & WS_CHILD)) {
        // Hidden until WM_CREATE has been handled, so a window whose creation is refused does not
        // flash up.
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
        if (!HasCaption(style)) flags |= SDL_WINDOW_BORDERLESS;
        const int cw = ClientWidth(*w), ch = ClientHeight(*w);
        const RECT f = FrameOf(w->style, w->exStyle, false);
        const int left = placed ? x - f.left : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
        const int top = placed ? y - f.top : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
        w->sdl = SDL_CreateWindow(windowName ? windowName : "", left, top, cw > 0 ? cw : 1, ch > 0 ? ch : 1, flags);
        if (!w->sdl) {
            std::fprintf(stderr, "video: cannot create a window (%s)\n", SDL_GetError());
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    HWND hwnd = w->handle;
    g_windows[hwnd] = std::move(w);

    // The structure lists height before width and y before x, the reverse of this function's
    // parameters.
    CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                     className, exStyle};
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Works from the outside in: children, activation, WM_DESTROY, then the SDL2 objects and the
// record. The handle therefore stays valid in every message sent on the way.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = FindOrFail(hwnd);
    if (!w) return FALSE;
    // A handler that calls DestroyWindow on the same window again ends here, so WM_DESTROY is not
    // repeated and the recursion stops.
    if (w->destroying) return TRUE;
    w->destroying = true;
    for (HWND child : AllWindows()) {
        // Destroying an earlier child may have removed this one too, so it is looked up afresh.
        Window* cw = Find(child);
        if (cw && cw->parent == hwnd) DestroyWindow(child);
    }
    if (g_activeWindow == hwnd) Os_WindowActivate(hwnd, false);
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    w = Find(hwnd);
    if (w) {
        DestroySdl(*w);
        g_windows.erase(hwnd);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

// Returns the earlier visibility, not success. The steps are WM_SHOWWINDOW if visibility changes,
// the SDL2 window, the minimised state and, last, activation.
BOOL ShowWindow(HWND hwnd, int command) {
    Window* w = FindOrFail(hwnd);
    if (!w) return FALSE;
    const BOOL wasVisible = w->visible ? TRUE : FALSE;
    bool show = true, activate = true, minimise = false, restore = false;
    switch (command) {
        case SW_HIDE: show = false; activate = false; break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA: activate = false; break;
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE: minimise = true; activate = false; break;
        case SW_SHOWMINIMIZED: minimise = true; break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        // No maximised state is kept, so this command acts as a restore.
        case SW_SHOWMAXIMIZED: restore = true; break;
        default: break;
    }
    if (show != w->visible) SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window, which would leave w dangling.
    w = Find(hwnd);
    if (!w) return wasVisible;
    w->visible = show;
    if (w->sdl) {
        if (show) {
            SDL_ShowWindow(w->sdl);
        } else {
            SDL_HideWindow(w->sdl);
        }
    }
    if (minimise && !w->iconic) {
        if (w->sdl) SDL_MinimizeWindow(w->sdl);
        Os_WindowSetIconic(hwnd, true);
    } else if (restore && w->iconic) {
        if (w->sdl) SDL_RestoreWindow(w->sdl);
        Os_WindowSetIconic(hwnd, false);
    }
    // SW_SHOWMINNOACTIVE reaches neither branch and leaves activation alone, while
    // SW_SHOWMINIMIZED activates the window it minimises.
    if (!show || command == SW_MINIMIZE) {
        Os_WindowActivate(hwnd, false);
    } else if (activate) {
        Os_WindowActivate(hwnd, true);
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) { return FindOrFail(hwnd) ? TRUE : FALSE; }

// Changes the record first, lets the SDL2 window follow, and sends WM_SIZE only when the client
// size differs, so a pure move sends none.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    Window* w = FindOrFail(hwnd);
    if (!w) return FALSE;
    const int oldWidth = ClientWidth(*w), oldHeight = ClientHeight(*w);
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        // Right and bottom shift by the same distance before left and top are overwritten, which
        // keeps the size: left 10, right 110 and x 50 give right 150.
        r.right += x - r.left;
        r.bottom += y - r.top;
        r.left = x;
        r.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        // Measured from the left edge after the move, so one call can do both.
        r.right = r.left + (cx > 0 ? cx : 0);
        r.bottom = r.top + (cy > 0 ? cy : 0);
    }
    w->rect = r;
    SyncSdlFrame(*w);
    if (ClientWidth(*w) != oldWidth || ClientHeight(*w) != oldHeight) SendSize(hwnd);
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

LONG GetWindowLongA(HWND hwnd, int index) {
    Window* w = FindOrFail(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWL_STYLE:
            return static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0) | (w->iconic ? WS_MINIMIZE : 0));
        case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    Window* w = FindOrFail(hwnd);
    if (!w) return 0;
    // Read before the change, and through GetWindowLongA so that the old style includes the
    // visible and minimised bits.
    const LONG previous = GetWindowLongA(hwnd, index);
    switch (index) {
        case GWL_STYLE:
            // Visibility and the minimised state are changed by ShowWindow only.
            w->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE);
            // The outer rectangle stays as it is, so the SDL2 client area grows or shrinks with
            // the new frame.
            SyncSdlFrame(*w);
            return previous;
        case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return previous;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = FindOrFail(hwnd);
    if (!w || !rect) return FALSE;
    // A minimised window has no client area.
    *rect = w->iconic ? RECT{0, 0, 0, 0} : RECT{0, 0, ClientWidth(*w), ClientHeight(*w)};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = FindOrFail(hwnd);
    if (!w || !rect) return FALSE;
    *rect = w->rect;
    return TRUE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && w->iconic ? TRUE : FALSE;
}

HMENU GetMenu(HWND) { return nullptr; }

HWND GetForegroundWindow() { return g_activeWindow; }

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// Grows a client rectangle into the outer one. The widest frame is tested first, as styles
// overlap: WS_CAPTION contains WS_DLGFRAME, so a captioned window without a thick frame gets 3
// pixels. {0, 0, 640, 480} then becomes {-3, -22, 643, 483}, the top taking 3 for the border and
// 19 for the caption.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    int border = 0;
    if (style & WS_THICKFRAME) {
        border = kThickFrame;
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        border = kDialogFrame;
    } else if (style & WS_BORDER) {
        border = kThinBorder;
    }
    if (exStyle & WS_EX_CLIENTEDGE) border += kClientEdge;
    rect->left -= border;
    rect->right += border;
    rect->top -= border + (HasCaption(style) ? kCaptionHeight : 0) + (menu ? kMenuHeight : 0);
    rect->bottom += border;
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
    // Only the system cursors exist; their handle is their resource number.
    return reinterpret_cast<HCURSOR>(const_cast<LPSTR>(name));
}

// Returns the cursor that was set before, the arrow on the first call, so a caller can put it
// back. Null hides the pointer.
HCURSOR SetCursor(HCURSOR cursor) {
    static HCURSOR current = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR previous = current;
    current = cursor;
    if (!Os_VideoOffscreen()) SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
    return previous;
}

BOOL ClipCursor(const RECT*) { return TRUE; }

BOOL Os_WindowPresent(HWND hwnd, const void* pixels, int pitch, int width, int height, OsPixelLayout layout) {
    Window* w = FindOrFail(hwnd);
    if (!w || !pixels || width <= 0 || height <= 0) return FALSE;
    ShowOnScreen(*w, pixels, pitch, width, height, layout);
    // Counted off-screen as well, so the frame limit also ends runs without a display.
    ++w->framesPresented;
    const unsigned maxFrames = MaxFrames();
    // Tested for equality, so later frames do not ask again. Posted rather than sent, so the
    // window closes from the message loop and not in the middle of a present.
    if (maxFrames != 0 && w->framesPresented == maxFrames) PostMessageA(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}

BOOL Os_WindowSetFullscreen(HWND hwnd, BOOL fullscreen) {
    Window* w = FindOrFail(hwnd);
    if (!w) return FALSE;
    // Set before the SDL2 calls because SyncSdlFrame tests it: going full-screen it then does
    // nothing, and coming back it restores size, place and decoration from rect, which full-screen
    // left untouched.
    w->fullscreen = fullscreen != FALSE;
    if (w->sdl) {
        SDL_SetWindowFullscreen(w->sdl, w->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        SyncSdlFrame(*w);
    }
    return TRUE;
}

WNDPROC Os_WindowProc(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? w->proc : nullptr;
}

std::vector<HWND> Os_TopLevelWindows() {
    std::vector<HWND> all;
    for (auto& [handle, w] : g_windows)
        if (!w->parent) all.push_back(handle);
    return all;
}

HWND Os_WindowFromSdlId(unsigned id) {
    for (auto& [handle, w] : g_windows)
        if (w->sdl && SDL_GetWindowID(w->sdl) == id) return handle;
    return nullptr;
}

// The window losing activation hears of it, with WM_ACTIVATE and WM_KILLFOCUS, before the new one
// gets WM_ACTIVATE and WM_SETFOCUS. Asking for the state already in force sends nothing.
void Os_WindowActivate(HWND hwnd, bool active) {
    Window* w = Find(hwnd);
    if (!w) return;
    if (active) {
        if (g_activeWindow == hwnd) return;
        HWND previous = g_activeWindow;
        if (previous) {
            // Cleared before the messages, so GetForegroundWindow no longer names the old window
            // in its handlers, and a nested deactivation of it returns at once.
            g_activeWindow = nullptr;
            SendMessageA(previous, WM_ACTIVATE, MakeWParam(WA_INACTIVE, IsIconic(previous)),
                         reinterpret_cast<LPARAM>(hwnd));
            SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
        }
        // The old window's handlers may have destroyed the one to be activated; then no window is
        // active.
        if (!IsWindow(hwnd)) return;
        g_activeWindow = hwnd;
        if (!g_appActive) {
            g_appActive = true;
            for (HWND other : AllWindows()) SendMessageA(other, WM_ACTIVATEAPP, TRUE, 0);
        }
        SendMessageA(hwnd, WM_ACTIVATE, MakeWParam(WA_ACTIVE, IsIconic(hwnd)), reinterpret_cast<LPARAM>(previous));
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    } else {
        if (g_activeWindow != hwnd) return;
        g_activeWindow = nullptr;
        SendMessageA(hwnd, WM_ACTIVATE, MakeWParam(WA_INACTIVE, IsIconic(hwnd)), 0);
        // This path has no successor window, so the application as a whole becomes inactive. Every
        // window is told, not just this one.
        g_appActive = false;
        for (HWND other : AllWindows()) SendMessageA(other, WM_ACTIVATEAPP, FALSE, 0);
        SendMessageA(hwnd, WM_KILLFOCUS, 0, 0);
    }
}

void Os_WindowSetIconic(HWND hwnd, bool iconic) {
    Window* w = Find(hwnd);
    // Does nothing when the state already matches, so a repeated report sends no second WM_SIZE.
    if (!w || w->iconic == iconic) return;
    w->iconic = iconic;
    SendSize(hwnd);
}

void Os_WindowClientResized(HWND hwnd, int width, int height) {
    Window* w = Find(hwnd);
    // Full-screen and minimised sizes are not the window's own and would overwrite the rectangle
    // needed to restore it.
    if (!w || w->fullscreen || w->iconic) return;
    // A size the record already has ends here, so a resize made by SyncSdlFrame does not come back
    // as another WM_SIZE.
    if (width == ClientWidth(*w) && height == ClientHeight(*w)) return;
    RECT f = FrameOf(w->style, w->exStyle, false);
    // Adds the frame back to get the outer edge: a client width of 800 in a thick frame puts right
    // at left + 808.
    w->rect.right = w->rect.left + width + (f.right - f.left);
    w->rect.bottom = w->rect.top + height + (f.bottom - f.top);
    SendSize(hwnd);
}
