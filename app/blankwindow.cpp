/*
 * Covers the desktop with one black popup window held in g_blank. Creating it replaces an earlier
 * one and paints it at once; the pump then handles its messages until it is destroyed. The window
 * procedure clears g_blank on destruction, which also ends a running pump loop.
 */
#include "app/blankwindow.h"

#include <vector>

#include "os/win32/message.h"
#include "os/win32/window.h"

namespace {

constexpr const char* kClassName = "Blank";

HWND g_blank = nullptr;

// Fills the window black: the platform paints frames, not backgrounds.
void PaintBlack(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right, height = client.bottom;
    // An empty client area would give an empty pixel buffer, so nothing is presented.
    if (width <= 0 || height <= 0) return;
    const std::vector<DWORD> black(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Four bytes per pixel make the row pitch: a width of 800 gives 3200 bytes.
    Os_WindowPresent(window, black.data(), width * 4, width, height, OS_PIXELS_XRGB8888);
}

LRESULT CALLBACK BlankProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        PaintBlack(window);
        return 1;
    }
    // The comparison keeps a different window of this class from clearing the current handle.
    if (message == WM_DESTROY && window == g_blank) g_blank = nullptr;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

u32 BlankWindow_Create(HINSTANCE instance) {
    WNDCLASSA blankClass{};
    blankClass.lpfnWndProc = BlankProc;
    blankClass.hInstance = instance;
    blankClass.lpszClassName = kClassName;
    RegisterClassA(&blankClass);  // already registered by an earlier run: the class is kept
    UINT width = 0, height = 0;
    Os_DesktopSize(&width, &height, nullptr);
    BlankWindow_Destroy();
    g_blank = CreateWindowExA(WS_EX_TOPMOST, kClassName, "Blank", WS_POPUP | WS_VISIBLE, 0, 0, static_cast<int>(width),
                              static_cast<int>(height), nullptr, nullptr, instance, nullptr);
    if (!g_blank) return 0;
    // Sent directly, so the window is black before this function returns rather than at the first
    // pump.
    SendMessageA(g_blank, WM_ERASEBKGND, 0, 0);
    return 1;
}

void BlankWindow_Pump() {
    if (!g_blank) return;
    MSG msg;
    while (g_blank && PeekMessageA(&msg, g_blank, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

void BlankWindow_Destroy() {
    if (g_blank) DestroyWindow(g_blank);
    g_blank = nullptr;
}
