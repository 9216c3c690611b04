/*
 * Creates, removes and enters folders and reports disk space by turning a Windows path into a host
 * path and making a host call on it. Resolve and DiskOf set the last error themselves, so their
 * callers just return FALSE. The current folder is the host process's own; no copy of it is kept
 * here.
 */
#include "os/win32/folder.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "os/win32/errors.h"
#include "os/win32/file_info.h"
#include "os/win32/path.h"

namespace {

bool Resolve(LPCSTR path, char (&host)[PATH_MAX]) {
    if (Os_ResolvePath(path, host, sizeof(host))) return true;
    // A null or empty path counts as not found; any other failure is reported as a name that is
    // too long.
    SetLastError(path && *path ? ERROR_FILENAME_EXCED_RANGE : ERROR_PATH_NOT_FOUND);
    return false;
}

bool DiskOf(LPCSTR path, struct statvfs* vfs) {
    char host[PATH_MAX];
    // "." is already a host path, so the current folder needs no resolving.
    if (!path) std::strcpy(host, ".");
    else if (!Resolve(path, host)) return false;
    if (statvfs(host, vfs) != 0) {
        SetLastError(Win_PathError(host, errno));
        return false;
    }
    return true;
}

// Clamps where a plain cast would wrap: 0x100000001 would come out as 1.
DWORD Saturated(std::uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(v); }

}  // namespace

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES) {
    char host[PATH_MAX];
    if (!Resolve(pathName, host)) return FALSE;
    if (mkdir(host, 0777) != 0) {
        // errno is read straight after the failed call, before other calls can change it.
        SetLastError(Win_PathError(host, errno));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR pathName) {
    char host[PATH_MAX];
    if (!Resolve(pathName, host)) return FALSE;
    if (rmdir(host) != 0) {
        SetLastError(Win_PathError(host, errno));
        return FALSE;
    }
    return TRUE;
}

BOOL GetDiskFreeSpaceA(LPCSTR rootPath, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                       LPDWORD totalClusters) {
    struct statvfs vfs;
    if (!DiskOf(rootPath, &vfs)) return FALSE;
    // A cluster is one block of the host file system, in 512-byte sectors.
    std::uint64_t blockSize = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    // Sector size times sectors per cluster has to give the block size: 4096 becomes 8 sectors of
    // 512, while a size that is not a multiple of 512 becomes one sector as large as the block.
    DWORD sector = blockSize >= 512 && blockSize % 512 == 0 ? 512 : static_cast<DWORD>(blockSize);
    if (sectorsPerCluster) *sectorsPerCluster = Saturated(blockSize / sector);
    if (bytesPerSector) *bytesPerSector = sector;
    if (freeClusters) *freeClusters = Saturated(vfs.f_bavail);
    if (totalClusters) *totalClusters = Saturated(vfs.f_blocks);
    return TRUE;
}

BOOL GetDiskFreeSpaceExA(LPCSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalBytes, PULARGE_INTEGER totalFreeBytes) {
    struct statvfs vfs;
    if (!DiskOf(directoryName, &vfs)) return FALSE;
    std::uint64_t blockSize = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    // f_bavail leaves out blocks reserved for privileged users, which f_bfree below includes.
    if (freeBytesAvailableToCaller) freeBytesAvailableToCaller->QuadPart = vfs.f_bavail * blockSize;
    if (totalBytes) totalBytes->QuadPart = vfs.f_blocks * blockSize;
    if (totalFreeBytes) totalFreeBytes->QuadPart = vfs.f_bfree * blockSize;
    return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
    char host[PATH_MAX];
    if (!getcwd(host, sizeof(host))) {
        SetLastError(Win_ErrorFromErrno(errno));
        return 0;
    }
    size_t length = std::strlen(host);
    // The terminator is counted only when the buffer is too small: "/tmp" returns 4 with a buffer
    // of 5, but 5 with a buffer of 4, which is then left untouched.
    if (!buffer || bufferLength < length + 1) return static_cast<DWORD>(length + 1);
    for (size_t i = 0; i <= length; ++i) buffer[i] = host[i] == '/' ? '\\' : host[i];
    return static_cast<DWORD>(length);
}

BOOL SetCurrentDirectoryA(LPCSTR pathName) {
    char host[PATH_MAX];
    if (!Resolve(pathName, host)) return FALSE;
    if (chdir(host) != 0) {
        SetLastError(Win_PathError(host, errno));
        return FALSE;
    }
    return TRUE;
}
