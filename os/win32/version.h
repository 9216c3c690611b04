#pragma once
// The system version: Windows XP (NT 5.1, build 2600).
#include "os/win32/windef.h"

#define VER_PLATFORM_WIN32s 0u
#define VER_PLATFORM_WIN32_WINDOWS 1u
#define VER_PLATFORM_WIN32_NT 2u

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;

// Fails with ERROR_INSUFFICIENT_BUFFER unless dwOSVersionInfoSize is the
// structure's size.
BOOL GetVersionExA(LPOSVERSIONINFOA info);
// Major version in the low byte, minor in the next, the build in the high
// word; the top bit clear marks the NT family.
DWORD GetVersion();
