#pragma once
// The shell's "open" verb for web addresses: the user's browser is started
// through the desktop's opener, xdg-open, with the address as its one
// argument (never through a command interpreter). Only http and https
// addresses of printable characters are opened.
#include "os/win32/windef.h"

#define SW_SHOWNORMAL 1
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// Above 32 when the opener was started; SE_ERR_NOASSOC for a verb other than
// "open" or an address that is not a plain web address, SE_ERR_ACCESSDENIED
// when the opener cannot be started.
HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);
