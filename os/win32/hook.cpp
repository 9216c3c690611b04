/*
 * Keeps the list of keyboard hooks and one down bit for each virtual key below 256.
 * Os_KeyboardHooksSwallow calls only the newest hook; an older one runs when the hook after it
 * passes the key on through CallNextHookEx.
 */
#include "os/win32/hook.h"

#include <bitset>
#include <vector>

#include "os/win32/errors.h"
#include "os/win32/message.h"
#include "os/win32/timer.h"

namespace {

struct Hook {
    HHOOK handle;
    HOOKPROC proc;
};

// Oldest first; hooks run from the back.
std::vector<Hook> g_hooks;
ULONG_PTR g_nextHook = 0x20000;
std::bitset<256> g_keysDown;

int IndexOf(HHOOK hook) {
    for (size_t i = 0; i < g_hooks.size(); ++i)
        if (g_hooks[i].handle == hook) return static_cast<int>(i);
    return -1;
}

}  // namespace

HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
    if (idHook != WH_KEYBOARD_LL || !proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const HHOOK handle = reinterpret_cast<HHOOK>(g_nextHook);
    g_nextHook += 4;
    g_hooks.push_back(Hook{handle, proc});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    const int index = IndexOf(hook);
    if (index < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    g_hooks.erase(g_hooks.begin() + index);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    const int index = IndexOf(hook);
    // The oldest hook (index 0) and an unknown handle (-1) both end the chain with 0.
    return index > 0 ? g_hooks[index - 1].proc(code, wParam, lParam) : 0;
}

SHORT GetAsyncKeyState(int vk) {
    // As a signed 16-bit value 0x8000 is negative, so callers may test for less than zero.
    return vk >= 0 && vk < 256 && g_keysDown[vk] ? static_cast<SHORT>(0x8000) : 0;
}

BOOL SystemParametersInfoA(UINT, UINT, LPVOID, UINT) { return TRUE; }

bool Os_KeyboardHooksSwallow(UINT message, UINT vk, bool altDown) {
    const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
    if (!g_hooks.empty()) {
        KBDLLHOOKSTRUCT key{vk, 0, (altDown ? LLKHF_ALTDOWN : 0u) | (up ? LLKHF_UP : 0u), timeGetTime(), 0};
        // key lives in this stack frame, so a hook may use the pointer only during the call.
        if (g_hooks.back().proc(HC_ACTION, message, reinterpret_cast<LPARAM>(&key)) != 0) return true;
    }
    // A swallowed key has returned above and leaves its bit as it was.
    if (vk < 256) g_keysDown[vk] = !up;
    return false;
}
