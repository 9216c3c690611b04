#pragma once
// File handles and file information over Windows paths (see os/win32/path.h).
// Share modes are accepted and not enforced: the host has no sharing locks.
#include "os/win32/handle.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_ALL 0x10000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

struct OVERLAPPED;  // asynchronous I/O is not offered: always pass null
typedef OVERLAPPED* LPOVERLAPPED;

// Creating or opening: the last error is ERROR_ALREADY_EXISTS when
// CREATE_ALWAYS or OPEN_ALWAYS found the file, else ERROR_SUCCESS. Fails with
// INVALID_HANDLE_VALUE: ERROR_FILE_EXISTS (CREATE_NEW), ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND (a folder on the way is missing), ERROR_ACCESS_DENIED.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Reads up to toRead bytes (fewer only at the end of the file; 0 there, and TRUE).
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
// Moves by distance (with *distanceHigh as the high 32 bits when given);
// returns the low 32 bits of the new position, the high bits in *distanceHigh.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
// The host keeps no creation time: the creation time is the last write's.
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

BOOL DeleteFileA(LPCSTR fileName);
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_WRITE_THROUGH 0x00000008u
// Renames a file in one step. With MOVEFILE_REPLACE_EXISTING an existing
// newName is replaced atomically: a reader sees the old file or the new one.
// With MOVEFILE_WRITE_THROUGH it returns once the file's contents and then
// the rename are on the disk, so a crash leaves the old file or the new one
// whole.
BOOL MoveFileExA(LPCSTR existingName, LPCSTR newName, DWORD flags);
// FILE_ATTRIBUTE_DIRECTORY for folders, FILE_ATTRIBUTE_NORMAL for files,
// FILE_ATTRIBUTE_READONLY for files the process may not write.
DWORD GetFileAttributesA(LPCSTR fileName);
