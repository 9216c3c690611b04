#pragma once
// Narrow to wide text. The ANSI code page is Latin-1: each byte is the
// character of the same number.
#include "os/win32/windef.h"

typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;

#define CP_ACP 0u

// Converts count bytes of text (-1: up to and including its terminator) into
// out (capacity in characters). With capacity 0, returns the characters
// needed; otherwise the characters written, or 0 when out is too small.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int count, LPWSTR out, int capacity);
