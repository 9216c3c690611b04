#pragma once
// Folders and disk space over Windows paths (see os/win32/path.h).
#include "os/win32/windef.h"

// Creates the last component of pathName with the case given. Fails with
// ERROR_ALREADY_EXISTS when a file or folder of that name (in any case)
// exists, ERROR_PATH_NOT_FOUND when the folder above is missing.
BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES security);
// Removes an empty folder (found in any case). Fails with ERROR_DIR_NOT_EMPTY
// while it holds anything, ERROR_FILE_NOT_FOUND when it is missing.
BOOL RemoveDirectoryA(LPCSTR pathName);

// The disk that holds rootPath (the current folder when null). Counts that
// do not fit in 32 bits are given as 0xFFFFFFFF.
BOOL GetDiskFreeSpaceA(LPCSTR rootPath, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                       LPDWORD totalClusters);
BOOL GetDiskFreeSpaceExA(LPCSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalBytes, PULARGE_INTEGER totalFreeBytes);

// The current folder as a host path written with '\'. Returns its length, or
// the size needed (with the terminator) when the buffer is too small.
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR pathName);
