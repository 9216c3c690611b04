#pragma once
// Folder listings: FindFirstFileA takes a Windows path whose last component
// may hold the wildcards '*' and '?', matched without regard to case; a
// pattern ending in ".*" also matches names without a dot, as on Windows.
// Entries ("." and ".." included) come in order of their names without regard
// to case, so that listings do not depend on the host's order.
#include "os/win32/file.h"

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches,
// ERROR_PATH_NOT_FOUND when the folder is missing.
HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findData);
BOOL FindClose(HANDLE findFile);

// Whether name matches the wildcard pattern as FindFirstFileA matches it.
bool Win_MatchesWildcard(const char* pattern, const char* name);
