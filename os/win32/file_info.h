#pragma once
// Host file facts in Windows form, shared by the file and find modules.
#include <sys/stat.h>

#include "os/win32/windef.h"

FILETIME Win_FileTimeFromHost(const struct timespec& time);
// FILE_ATTRIBUTE_* of a host file; hostPath tells whether it may be written.
DWORD Win_AttributesFromHost(const char* hostPath, const struct stat& st);
// The last error for a host path that failed with errno error: a missing
// name whose folder is missing too is ERROR_PATH_NOT_FOUND.
DWORD Win_PathError(const char* hostPath, int error);
