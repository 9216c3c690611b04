/*
 * Reports one fixed system version in two forms, a filled structure and a packed number, both
 * built from the same constants.
 */
#include "os/win32/version.h"

#include <cstring>

#include "os/win32/errors.h"

namespace {
constexpr DWORD kMajor = 5, kMinor = 1, kBuild = 2600;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    info->dwMajorVersion = kMajor;
    info->dwMinorVersion = kMinor;
    info->dwBuildNumber = kBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
    return TRUE;
}

// 2600 is 0x0A28, so the packed value is 0x0A280105.
DWORD GetVersion() { return kMajor | (kMinor << 8) | (kBuild << 16); }
