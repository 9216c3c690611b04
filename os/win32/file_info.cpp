/*
 * Turns host stat data and errno values into FILETIMEs, attribute values and last-error codes. The
 * functions keep no state, but Win_AttributesFromHost and Win_PathError ask the host again about
 * the path.
 */
#include "os/win32/file_info.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "os/win32/errors.h"
#include "os/win32/file.h"

namespace {
// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ull;
}  // namespace

FILETIME Win_FileTimeFromHost(const struct timespec& time) {
    std::uint64_t t = kUnixEpochAsFileTime + static_cast<std::uint64_t>(time.tv_sec) * 10000000ull +
                      static_cast<std::uint64_t>(time.tv_nsec) / 100;
    // The 64-bit count is split with its low half first.
    return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

DWORD Win_AttributesFromHost(const char* hostPath, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    if (access(hostPath, W_OK) != 0) return FILE_ATTRIBUTE_READONLY;
    return FILE_ATTRIBUTE_NORMAL;
}

DWORD Win_PathError(const char* hostPath, int error) {
    if (error == ENOENT) {
        std::string parent(hostPath);
        size_t slash = parent.find_last_of('/');
        if (slash != std::string::npos) {
            // A slash at index 0 keeps one character, so "/x" checks "/" and not an empty path,
            // while "/a/b" checks "/a".
            parent.resize(slash == 0 ? 1 : slash);
            struct stat st;
            if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
        }
        return ERROR_FILE_NOT_FOUND;
    }
    return Win_ErrorFromErrno(error);
}
