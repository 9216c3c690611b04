#pragma once
// Mutexes. A named mutex is seen by every process of the user: creating one
// that exists returns a handle to it with the last error
// ERROR_ALREADY_EXISTS (and without taking ownership). Ownership is held per
// thread and counts recursive waits; a process that ends, even by a crash,
// gives up its hold on the name and its ownership.
#include "os/win32/handle.h"

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
// Fails with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);
