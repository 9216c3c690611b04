/*
 * Runs each start routine on a detached host thread and keeps its state in a shared object with
 * one mutex and one condition variable. That variable announces three events (the id is known, the
 * thread is resumed, the routine has returned), so each waiter tests a condition of its own.
 * CreateThread hands out a handle only after the new thread has reported its id.
 */
#include "os/win32/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "os/win32/handle_table.h"

namespace {

class ThreadObject : public KernelObject {
public:
    // Returns at once when the thread has already ended, so a wait of 0 is a poll. The predicate
    // absorbs wakeups meant for other waiters.
    DWORD Wait(DWORD milliseconds) override {
        std::unique_lock<std::mutex> guard(lock);
        auto ended = [this] { return done; };
        if (milliseconds == INFINITE)
            changed.wait(guard, ended);
        else if (!changed.wait_for(guard, std::chrono::milliseconds(milliseconds), ended))
            return WAIT_TIMEOUT;
        return WAIT_OBJECT_0;
    }

    std::mutex lock;
    std::condition_variable changed;
    DWORD id = 0;
    bool suspended = false;
    bool done = false;
    DWORD exitCode = STILL_ACTIVE;
};

// Holds its own shared_ptr, so the object lives until the result is stored even if the handle is
// closed earlier.
void Run(std::shared_ptr<ThreadObject> self, LPTHREAD_START_ROUTINE start, LPVOID parameter) {
    {
        std::unique_lock<std::mutex> guard(self->lock);
        // Published before the suspend wait, which releases the lock; otherwise creating a
        // suspended thread would block until it was resumed.
        self->id = GetCurrentThreadId();
        self->changed.notify_all();
        self->changed.wait(guard, [&] { return !self->suspended; });
    }
    // Runs without the lock, so other threads can wait on this one or query it meanwhile.
    DWORD result = start(parameter);
    std::lock_guard<std::mutex> guard(self->lock);
    // Set together with done under one lock, so a caller whose wait has ended reads the final
    // code.
    self->exitCode = result;
    self->done = true;
    self->changed.notify_all();
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE startAddress, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
    if (!startAddress || (creationFlags & ~CREATE_SUSPENDED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<ThreadObject>();
    thread->suspended = creationFlags & CREATE_SUSPENDED;
    try {
        std::thread(Run, thread, startAddress, parameter).detach();
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    {
        std::unique_lock<std::mutex> guard(thread->lock);
        thread->changed.wait(guard, [&] { return thread->id != 0; });
        if (threadId) *threadId = thread->id;
    }
    return Handle_Add(std::move(thread));
}

DWORD ResumeThread(HANDLE handle) {
    std::shared_ptr<ThreadObject> thread = Handle_Get<ThreadObject>(handle);
    if (!thread) return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> guard(thread->lock);
    DWORD previous = thread->suspended ? 1 : 0;
    thread->suspended = false;
    thread->changed.notify_all();
    return previous;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    std::shared_ptr<ThreadObject> thread = Handle_Get<ThreadObject>(handle);
    if (!thread) return FALSE;
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(thread->lock);
    *exitCode = thread->exitCode;
    return TRUE;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }
