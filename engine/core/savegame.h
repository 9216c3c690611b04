#pragma once
// Save files kept like a console memory card: devices "A" to "H" all map to
// the folder "SaveGame" in the current folder, and each save is a sub-folder
// named "HHHHHHHH-NAME" (the name's hash, upper-cased with the name). Folder
// paths given to callers read "X:\SaveGame\HHHHHHHH-NAME\"; file operations
// skip the drive prefix, so everything is relative to the current folder.
// These use the C runtime's files directly, so they work while archives are
// mounted over the engine's file interface.
#include "base/types.h"
#include "os/win32/windef.h"

constexpr u32 SAVEGAME_DEVICE_COUNT = 8;
// Longest save name, and the capacity a listed name needs.
constexpr u32 SAVEGAME_NAME_MAX = 63;
constexpr u32 SAVEGAME_NAME_CAPACITY = SAVEGAME_NAME_MAX + 1;
// Capacity of a folder path written by SaveGame_MakeFolder.
constexpr u32 SAVEGAME_PATH_CAPACITY = 96;

// Writes the letters 'A' to 'H' (no terminator) and returns 8.
u32 SaveGame_GetDevices(char* out);
// The card's name (text "LS_CardNamePC"), cut to size - 1 characters. Size 0
// writes nothing.
u32 SaveGame_GetDeviceName(char device, char* out, u32 size);
// Creates "SaveGame" and the save's folder (existing folders are fine) and
// writes the folder path to out (SAVEGAME_PATH_CAPACITY bytes). 0 for a name
// that is empty, too long, or holds a separator, ':', ".." or a control
// character, or when a folder cannot be made.
u32 SaveGame_MakeFolder(char device, const char* name, char* out);
// Writes the whole file to "<name>.tmp", flushed to the disk, then renamed
// into place, so the old file stays whole when the write fails or the machine
// stops part way. 1 when all size bytes were written.
u32 SaveGame_WriteFile(const char* folder, const char* fileName, const void* data, u32 size);
// 1 when all size bytes were read.
u32 SaveGame_ReadFile(const char* folder, const char* fileName, void* buffer, u32 size);
// 0xFFFFFFFF when the file does not open or cannot be sought.
u32 SaveGame_GetFileSize(const char* folder, const char* fileName);
// 1 when the file is gone afterwards, with any temporary a cut-off write left
// beside it; its folder goes too once empty.
u32 SaveGame_DeleteFile(const char* folder, const char* fileName);

// Lists the valid save folders (those whose hash matches their name, leaving
// out one that holds nothing but temporaries of cut-off writes); the
// name goes to outName (SAVEGAME_NAME_CAPACITY bytes). INVALID_HANDLE_VALUE
// when there is none.
HANDLE SaveGame_FindFirst(char* outName);
u32 SaveGame_FindNext(HANDLE handle, char* outName);
void SaveGame_FindClose(HANDLE handle);

// ceil(bytes / 1024), at least 1.
u32 SaveGame_SizeInKB(u32 bytes);
// Free bytes of the current drive, 0xFFFFFFFF when there are more.
u32 Save_GetFreeDiskSpace();
// The local date and time as ctime writes it: 24 characters and a newline
// (out needs 26 bytes).
void Time_GetDateString(char* out);
