// The task-switch keys, held back while the program runs.
#include "app/appframe.h"
#include "os/win32/hook.h"
#include "os/win32/message.h"
#include "os/win32/version.h"

namespace {

// Null while no hook is set; App_EnableSystemKeys tests it, so repeated calls neither install
// twice nor remove twice.
HHOOK g_keyboardHook = nullptr;

bool Swallowed(const KBDLLHOOKSTRUCT& key) {
    const bool alt = (key.flags & LLKHF_ALTDOWN) != 0;
    switch (key.vkCode) {
        // Catches Alt+Esc and Ctrl+Esc. The hook data has a flag for Alt but none for Ctrl, whose
        // state is asked for; negative means held down.
        case VK_ESCAPE: return alt || GetAsyncKeyState(VK_CONTROL) < 0;
        case VK_TAB: return alt;
        case VK_LWIN:
        case VK_RWIN: return true;
        default: return false;
    }
}

LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    // A non-zero result swallows the key.
    if (code == HC_ACTION && Swallowed(*reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam))) return 1;
    return CallNextHookEx(g_keyboardHook, code, wParam, lParam);
}

}  // namespace

void App_EnableSystemKeys(u32 enable) {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version)) return;
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        UINT previous = 0;
        // Windows 9x blocks the task-switch keys while it believes a screen saver is running,
        // hence the inverted value.
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, enable ? 0 : 1, &previous, 0);
    } else if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (!enable && !g_keyboardHook) {
            // Thread 0 covers the whole desktop. Windows calls the hook through the installing
            // thread's message loop, so that thread must keep fetching messages.
            g_keyboardHook = SetWindowsHookExA(WH_KEYBOARD_LL, KeyboardHook, App_GetRecord()->instance, 0);
        } else if (enable && g_keyboardHook) {
            UnhookWindowsHookEx(g_keyboardHook);
            g_keyboardHook = nullptr;
        }
    }
}
