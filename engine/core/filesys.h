#pragma once
// The engine's file access: logical names resolved under "DATA\", files
// through the rendering core's live file interface, and the load-progress
// report hooked into its read slot.
#include <cstddef>

#include "base/types.h"
#include "renderlib/src/plcore/osintf.h"

// (milliseconds since the last report, bytes read since then, argument).
using Fs_ReadProgressCallback = void (*)(u32 elapsedMs, f32 bytesRead, void* arg);

// Keeps a copy of the interface as it is (the platform's) and hooks the live
// table's read slot. Shutdown puts the read and gets slots back.
void Fs_Init();
void Fs_Shutdown();
// The copy taken by Fs_Init (null before it).
const OsFileInterface* Fs_GetPlatformFileInterface();

// "DATA\name" in a static buffer, every doubled backslash made single. Null
// for a null name, one that does not fit, or one whose ".." climbs out of
// "DATA\". noDrive is not used.
const char* Fs_ResolvePath(const char* name, u32 noDrive);

// The live table's functions on resolved names. Without a table (before
// Fs_Init) they fail: null, 0, or -1 for Fs_Tell.
void* Fs_Open(const char* name, const char* mode);
i32 Fs_Close(void* file);
std::size_t Fs_Read(void* buffer, std::size_t size, std::size_t count, void* file);
i32 Fs_Seek(void* file, i64 offset, i32 origin);
i64 Fs_Tell(void* file);
char* Fs_Gets(char* buffer, i32 n, void* file);
// Formats into a 2 KB buffer (cut to fit) and writes it with puts.
i32 Fs_Printf(void* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Gets a line and drops its final newline.
char* Fs_ReadLine(char* buffer, i32 n, void* file);

// 1 when the name opens with "r" or with "rb".
u32 Fs_FileExists(const char* name);
// The size found by seeking to the end ("rb" when binary, else "r"); 0 when
// the file does not open.
u32 Fs_GetFileSize(const char* name, u32 binary);
u32 Fs_GetOpenFileSize(void* file);
// Reads min(size, max) bytes of the file into buffer and stores the size.
// Null when the file does not open or gives fewer bytes.
void* Fs_ReadWholeFile(const char* name, u32* size, void* buffer, u32 max);
// The text after the last '.', or null.
// No step of the game uses it; tests check it.
const char* Fs_GetExtension(const char* path);

void Fs_SetReadProgressCallback(u32 key, Fs_ReadProgressCallback callback, void* arg);
void Fs_ClearReadProgressCallback();
// While paused, reads neither count toward the progress callback nor call
// it: a read that is not part of the loading it reports on leaves the
// reports, and the frames they draw, as they would be without it.
void Fs_PauseReadProgress(u32 paused);
