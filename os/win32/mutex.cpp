#include "os/win32/mutex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "os/win32/handle_table.h"
#include "os/win32/thread.h"

namespace {

// Open-file-description locks on one file per name: byte 0 is held shared by
// every process that has the mutex open (and briefly exclusive by the one
// that finds it new), byte 1 exclusively by the process that owns it. The
// kernel drops both when the process ends.
constexpr off_t kPresenceByte = 0;
constexpr off_t kOwnerByte = 1;

bool LockByte(int fd, off_t byte, short type, bool wait) {
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
        if (errno != EINTR) return false;
    }
}

std::string LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime ? std::string(runtime) + "/orx-mutex"
                                             : "/tmp/orx-mutex-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    return folder;
}

std::string LockFileName(const std::string& name) {
    std::string file = LockFolder() + "/";
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            file += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02X", c);
            file += hex;
        }
    }
    return file + ".lock";
}

// One per mutex in this process, shared by all its handles.
class SharedMutex {
public:
    SharedMutex(std::string name, int fd) : name(std::move(name)), fd(fd) {}

    DWORD Wait(DWORD milliseconds);
    bool Release();

    const std::string name;  // empty for an unnamed mutex
    const int fd;            // the lock file of a named mutex, else -1
    int handles = 0;         // counted under g_namedLock

private:
    std::mutex lock_;
    std::condition_variable changed_;
    DWORD owner_ = 0;  // thread id; the owner byte is held while it is set
    DWORD count_ = 0;
};

// Named mutexes open in this process, so that every handle to a name shares
// one object; a name leaves the map when its last handle closes.
std::mutex g_namedLock;
std::map<std::string, SharedMutex*> g_named;

class MutexHandle : public KernelObject {
public:
    explicit MutexHandle(SharedMutex* mutex) : mutex(mutex) {}
    ~MutexHandle() override;
    DWORD Wait(DWORD milliseconds) override { return mutex->Wait(milliseconds); }
    SharedMutex* const mutex;
};

MutexHandle::~MutexHandle() {
    std::lock_guard<std::mutex> guard(g_namedLock);
    if (--mutex->handles > 0) return;
    if (mutex->fd >= 0) {
        g_named.erase(mutex->name);
        // The last process to let go removes the file; one that opened it in
        // the meantime sees that it was removed and opens it again.
        if (LockByte(mutex->fd, kPresenceByte, F_WRLCK, false)) unlink(LockFileName(mutex->name).c_str());
        close(mutex->fd);
    }
    delete mutex;
}

DWORD SharedMutex::Wait(DWORD milliseconds) {
    DWORD self = GetCurrentThreadId();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock<std::mutex> guard(lock_);
    if (owner_ == self) {
        ++count_;
        return WAIT_OBJECT_0;
    }
    auto free = [this] { return owner_ == 0; };
    if (milliseconds == INFINITE)
        changed_.wait(guard, free);
    else if (!changed_.wait_until(guard, deadline, free))
        return WAIT_TIMEOUT;
    owner_ = self;  // keeps the other threads of this process out meanwhile
    if (fd >= 0) {
        guard.unlock();
        bool locked;
        if (milliseconds == INFINITE) {
            locked = LockByte(fd, kOwnerByte, F_WRLCK, true);
        } else {
            while (!(locked = LockByte(fd, kOwnerByte, F_WRLCK, false)) && (errno == EAGAIN || errno == EACCES) &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        int error = errno;
        guard.lock();
        if (!locked) {
            owner_ = 0;
            changed_.notify_one();
            if (error == EAGAIN || error == EACCES) return WAIT_TIMEOUT;
            SetLastError(Win_ErrorFromErrno(error));
            return WAIT_FAILED;
        }
    }
    count_ = 1;
    return WAIT_OBJECT_0;
}

bool SharedMutex::Release() {
    std::lock_guard<std::mutex> guard(lock_);
    if (owner_ != GetCurrentThreadId()) return false;
    if (--count_ == 0) {
        if (fd >= 0) LockByte(fd, kOwnerByte, F_UNLCK, false);
        owner_ = 0;
        changed_.notify_one();
    }
    return true;
}

// Opens the lock file of name and joins its holders; *existed tells whether
// another process held it already.
int OpenNamed(const std::string& name, bool* existed) {
    std::string file = LockFileName(name);
    for (;;) {
        int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return -1;
        *existed = !LockByte(fd, kPresenceByte, F_WRLCK, false);
        if (!LockByte(fd, kPresenceByte, F_RDLCK, true)) {
            int error = errno;
            close(fd);
            errno = error;
            return -1;
        }
        // The file may have been removed by its last holder before our lock.
        struct stat mine, current;
        if (fstat(fd, &mine) == 0 && stat(file.c_str(), &current) == 0 && mine.st_ino == current.st_ino &&
            mine.st_dev == current.st_dev)
            return fd;
        close(fd);
    }
}

}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
    SharedMutex* mutex;
    bool existed = false;
    {
        std::lock_guard<std::mutex> guard(g_namedLock);
        if (!name || !*name) {
            mutex = new SharedMutex(std::string(), -1);
        } else if (auto it = g_named.find(name); it != g_named.end()) {
            mutex = it->second;
            existed = true;
        } else {
            int fd = OpenNamed(name, &existed);
            if (fd < 0) {
                SetLastError(Win_ErrorFromErrno(errno));
                return nullptr;
            }
            mutex = new SharedMutex(name, fd);
            g_named[name] = mutex;
        }
        ++mutex->handles;
    }
    HANDLE handle = Handle_Add(std::make_shared<MutexHandle>(mutex));
    if (initialOwner && !existed) mutex->Wait(INFINITE);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
    std::shared_ptr<MutexHandle> m = Handle_Get<MutexHandle>(mutex);
    if (!m) return FALSE;
    if (!m->mutex->Release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
