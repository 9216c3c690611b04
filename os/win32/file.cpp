/*
 * Carries out Windows file calls with POSIX ones. Calls that take a name first turn it into a host
 * path; calls that take a handle look up the object holding the descriptor. Reads, writes and
 * seeks share the position the host keeps for that descriptor. Failures come back as the Windows
 * return value, with the reason left in the thread's last error, so errno has to be translated
 * before another call can change it.
 */
#include "os/win32/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "os/win32/file_info.h"
#include "os/win32/handle_table.h"
#include "os/win32/path.h"

namespace {

// Owns the descriptor and closes it when the last reference goes. Calls hold a shared_ptr while
// they work, so the descriptor stays open under them even if the handle is closed meanwhile.
class FileObject : public KernelObject {
public:
    explicit FileObject(int fd) : fd(fd) {}
    ~FileObject() override { close(fd); }
    const int fd;
};

bool Resolve(LPCSTR fileName, char (&host)[PATH_MAX]) {
    if (Os_ResolvePath(fileName, host, sizeof(host))) return true;
    // A null or empty name counts as a path not found; a failure with any other name is reported
    // as too long.
    SetLastError(fileName && *fileName ? ERROR_FILENAME_EXCED_RANGE : ERROR_PATH_NOT_FOUND);
    return false;
}

// Flushes the file or folder at a host path to the disk.
bool SyncPath(const char* host, int flags) {
    const int fd = open(host, flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// A handle opened without the access a read or write needs fails with EBADF.
BOOL FailWithErrno() {
    // Reads errno, so it must directly follow the failed call.
    SetLastError(errno == EBADF ? ERROR_ACCESS_DENIED : Win_ErrorFromErrno(errno));
    return FALSE;
}

// Reads or writes (io) until size bytes are moved, or for a read the end of
// the file; *moved tells how many were, also after an error.
template <typename Io>
BOOL Transfer(HANDLE file, const void* buffer, DWORD size, LPDWORD moved, LPOVERLAPPED overlapped, bool stopAtEnd,
              Io io) {
    // Set first, so that the early returns below report zero bytes.
    if (moved) *moved = 0;
    std::shared_ptr<FileObject> f = Handle_Get<FileObject>(file);
    if (!f) return FALSE;
    // Overlapped transfers are refused; a null buffer is accepted only when there is nothing to
    // move.
    if (overlapped || (!buffer && size > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    // The host may move less than asked, so the rest is requested again. Reading 100 bytes with 60
    // left gives 60, then 0, and ends in TRUE with *moved at 60.
    while (done < size) {
        ssize_t n = io(f->fd, done, size - done);
        // A signal interrupted the call before anything was moved; try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (moved) *moved = done;
            return FailWithErrno();
        }
        if (n == 0 && stopAtEnd) break;
        done += static_cast<DWORD>(n);
    }
    if (moved) *moved = done;
    return TRUE;
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD, HANDLE) {
    char host[PATH_MAX];
    if (!Resolve(fileName, host)) return INVALID_HANDLE_VALUE;

    bool reads = desiredAccess & (GENERIC_READ | GENERIC_ALL);
    bool writes = desiredAccess & (GENERIC_WRITE | GENERIC_ALL);
    // Asking for neither reading nor writing opens the file read-only.
    int flags = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (creationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
        if (!writes) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }

    struct stat st;
    // Must be asked before open, which may create the file; the answer decides the last error at
    // the end.
    bool existed = stat(host, &st) == 0;
    // Refused here because the host would open a folder for reading without complaint.
    if (existed && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int fd = open(host, flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        // CREATE_NEW on an existing file reports ERROR_FILE_EXISTS, not the ERROR_ALREADY_EXISTS
        // that Win_ErrorFromErrno gives for EEXIST.
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : Win_PathError(host, errno));
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = Handle_Add(std::make_shared<FileObject>(fd));
    bool reportsExisting = creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    // Set after everything else so that no later call replaces it. ERROR_ALREADY_EXISTS comes with
    // a valid handle here: it only tells the caller that the file was there before.
    SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
    return Transfer(file, buffer, toRead, read, overlapped, true, [buffer](int fd, DWORD done, DWORD left) {
        // The parameter named read hides the host function, hence the leading colons.
        return ::read(fd, static_cast<char*>(buffer) + done, left);
    });
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
    return Transfer(file, buffer, toWrite, written, overlapped, false, [buffer](int fd, DWORD done, DWORD left) {
        return ::write(fd, static_cast<const char*>(buffer) + done, left);
    });
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
    std::shared_ptr<FileObject> f = Handle_Get<FileObject>(file);
    if (!f) return INVALID_SET_FILE_POINTER;
    // The high part carries the sign and the low part is taken as unsigned: high -1 with distance
    // -10 makes -10, and high 1 with distance 0 makes 4294967296. Without a high part, distance
    // itself is signed.
    std::int64_t move = distanceHigh ? static_cast<std::int64_t>(
                                           (static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                           static_cast<DWORD>(distance))
                                     : distance;
    int whence;
    switch (moveMethod) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_SET_FILE_POINTER;
    }
    // The start is fetched as a number so that a target before the beginning can be refused with
    // its own error code.
    off_t base = whence == SEEK_SET ? 0 : lseek(f->fd, 0, whence);
    if (base < 0) {
        SetLastError(Win_ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    std::int64_t target = base + move;
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // Without the high part the new position must fit in 32 bits.
    if (!distanceHigh && target >= static_cast<std::int64_t>(INVALID_SET_FILE_POINTER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    off_t position = lseek(f->fd, target, SEEK_SET);
    if (position < 0) {
        SetLastError(Win_ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(position) >> 32);
    // With a high part, a valid position may have a low half equal to INVALID_SET_FILE_POINTER.
    // The cleared error is how callers tell that from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(position);
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
    std::shared_ptr<FileObject> f = Handle_Get<FileObject>(file);
    struct stat st;
    if (!f || fstat(f->fd, &st) != 0) {
        if (f) SetLastError(Win_ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    // A file of 5368709120 bytes gives 1 here and returns 1073741824. As in SetFilePointer, the
    // cleared error marks a low half that looks like a failure as valid.
    if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
    std::shared_ptr<FileObject> f = Handle_Get<FileObject>(file);
    if (!f) return FALSE;
    struct stat st;
    if (fstat(f->fd, &st) != 0) return FailWithErrno();
    // POSIX stat defines no creation time, so the last write time stands in for it.
    if (creation) *creation = Win_FileTimeFromHost(st.st_mtim);
    if (lastAccess) *lastAccess = Win_FileTimeFromHost(st.st_atim);
    if (lastWrite) *lastWrite = Win_FileTimeFromHost(st.st_mtim);
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    // Joined into 64 bits so that the high half decides first: high 1, low 0 is later than high 0
    // with any low half.
    std::uint64_t x = (static_cast<std::uint64_t>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
    std::uint64_t y = (static_cast<std::uint64_t>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
    return x < y ? -1 : x > y ? 1 : 0;
}

BOOL DeleteFileA(LPCSTR fileName) {
    char host[PATH_MAX];
    if (!Resolve(fileName, host)) return FALSE;
    struct stat st;
    // lstat looks at the name itself, so a symbolic link to a folder is not taken for a folder and
    // can be deleted.
    if (lstat(host, &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(host) != 0) {
        SetLastError(Win_PathError(host, errno));
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExA(LPCSTR existingName, LPCSTR newName, DWORD flags) {
    char from[PATH_MAX], to[PATH_MAX];
    if (!Resolve(existingName, from) || !Resolve(newName, to)) return FALSE;
    struct stat st;
    // rename replaces an existing target silently, so the check has to come first. lstat makes a
    // dangling link count as existing too.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && lstat(to, &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // The contents go to disk before the rename, so that the new name does not appear there ahead
    // of its data.
    if ((flags & MOVEFILE_WRITE_THROUGH) && !SyncPath(from, O_RDONLY)) {
        SetLastError(Win_PathError(from, errno));
        return FALSE;
    }
    if (rename(from, to) != 0) {
        SetLastError(Win_PathError(from, errno));
        return FALSE;
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
        // The folder's entry for the new name reaches the disk too.
        char folder[PATH_MAX];
        std::strcpy(folder, to);
        char* slash = std::strrchr(folder, '/');
        // Cuts the path down to its folder: "dir/a" becomes "dir", "/a" keeps its slash and
        // becomes "/", and a name without a slash uses ".".
        if (slash) *(slash == folder ? slash + 1 : slash) = '\0';
        if (!SyncPath(slash ? folder : ".", O_RDONLY | O_DIRECTORY)) {
            SetLastError(Win_PathError(to, errno));
            // The rename has already happened at this point; FALSE only means that the folder
            // could not be flushed.
            return FALSE;
        }
    }
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR fileName) {
    char host[PATH_MAX];
    if (!Resolve(fileName, host)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    // Follows symbolic links, so the attributes are those of the target, and a dangling link
    // fails.
    if (stat(host, &st) != 0) {
        SetLastError(Win_PathError(host, errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    return Win_AttributesFromHost(host, st);
}
