#pragma once
// Threads. A thread's handle is signalled (WaitForSingleObject) when its
// function has returned; closing the handle does not stop the thread.
#include "os/win32/handle.h"

#define CREATE_SUSPENDED 0x00000004u
#define STILL_ACTIVE 259u

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

// The stack size is the host's default. Fails (null) with
// ERROR_INVALID_PARAMETER for a null start routine or unknown flags.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE startAddress,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
// Starts a thread created with CREATE_SUSPENDED; returns the suspend count
// before the call (1, or 0 for a running thread).
DWORD ResumeThread(HANDLE thread);
// STILL_ACTIVE while the thread runs, then its function's result.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();
