/*
 * Hands out one constant handle as the screen's device context, which is only compared and not
 * dereferenced, and answers size queries from the desktop size.
 */
#include "os/win32/gdi.h"

#include "os/win32/window.h"

namespace {
HDC__* const kScreenDc = reinterpret_cast<HDC__*>(0x5C12);
}

HDC GetDC(HWND) { return kScreenDc; }

int ReleaseDC(HWND, HDC dc) { return dc == kScreenDc ? 1 : 0; }

int GetDeviceCaps(HDC dc, int index) {
    if (dc != kScreenDc) return 0;
    UINT width = 0, height = 0;
    Os_DesktopSize(&width, &height, nullptr);
    if (index == HORZRES) return static_cast<int>(width);
    if (index == VERTRES) return static_cast<int>(height);
    return 0;
}
