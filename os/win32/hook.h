#pragma once
// Low-level keyboard hooks, the asynchronous key state and the one system
// parameter the program sets. Hooks see every key the message layer takes
// from SDL2 (or from a test's injected events) before it becomes a message;
// a hook that answers non-zero swallows the key.
#include "os/win32/windef.h"

#define WH_KEYBOARD_LL 13
#define HC_ACTION 0
#define LLKHF_ALTDOWN 0x20u
#define LLKHF_UP 0x80u
#define SPI_SETSCREENSAVERRUNNING 0x0061u

struct HHOOK__;
typedef HHOOK__* HHOOK;
typedef short SHORT;
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

struct KBDLLHOOKSTRUCT {
    DWORD vkCode;
    DWORD scanCode;
    DWORD flags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};

// Only WH_KEYBOARD_LL is offered; other kinds fail with
// ERROR_INVALID_PARAMETER.
HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE instance, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Hands the key to the hook installed before this one; 0 when there is none.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// Bit 15 set (negative) while the key is down.
SHORT GetAsyncKeyState(int vk);
// Accepted and ignored: no screen saver or task switcher of ours to hold.
BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID data, UINT winIni);

// For the message layer: runs the hooks, newest first, on a key going down
// or up (message is WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP);
// true when a hook swallowed it. Keys that get through update the key state.
bool Os_KeyboardHooksSwallow(UINT message, UINT vk, bool altDown);
