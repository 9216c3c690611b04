#pragma once
// Kernel handles: files, mutexes and threads share one table, so that
// CloseHandle and WaitForSingleObject take any of them.
#include "os/win32/windef.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

BOOL CloseHandle(HANDLE object);
// Waits until a thread has ended or a mutex is owned by the caller.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
