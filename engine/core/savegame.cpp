#include "engine/core/savegame.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/format.h"
#include "engine/core/hash.h"
#include "engine/core/text.h"
#include "os/win32/crt_file.h"
#include "os/win32/errors.h"
#include "os/win32/file.h"
#include "os/win32/find.h"
#include "os/win32/folder.h"

namespace {

constexpr char kCardFolder[] = "SaveGame";
constexpr u32 kDrivePrefix = 3;  // "X:\"
constexpr u32 kFileCapacity = 260;
// A save is written to its name with this ending and then renamed over it.
constexpr char kTemporaryEnding[] = ".tmp";

// A name that stays one folder below "SaveGame".
bool IsSafeName(const char* name) {
    if (!name || !*name || std::strlen(name) > SAVEGAME_NAME_MAX || std::strstr(name, "..")) return false;
    for (const char* c = name; *c; ++c) {
        if (static_cast<unsigned char>(*c) < 0x20 || *c == '\\' || *c == '/' || *c == ':') return false;
    }
    return true;
}

// "HHHHHHHH-NAME", upper-cased.
void FolderName(const char* name, char (&out)[SAVEGAME_NAME_CAPACITY + 9]) {
    Fmt_Print(out, sizeof out, "%.8X-%s", Hash_String(name, 0, 1), name);
    for (char* c = out; *c; ++c) {
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    }
}

// The folder path without its drive prefix, joined with the file name. False
// for a path too short for the prefix, an unsafe file name or no room.
bool FilePath(const char* folder, const char* fileName, char (&out)[kFileCapacity]) {
    if (!folder || std::strlen(folder) < kDrivePrefix || std::strstr(folder, "..") || !IsSafeName(fileName)) {
        return false;
    }
    return Fmt_Print(out, sizeof out, "%s%s", folder + kDrivePrefix, fileName) < sizeof out;
}

bool MakeFolder(const char* path) { return CreateDirectoryA(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS; }

bool IsTemporary(const char* fileName) {
    const std::size_t length = std::strlen(fileName), ending = sizeof kTemporaryEnding - 1;
    return length > ending && strcasecmp(fileName + length - ending, kTemporaryEnding) == 0;
}

// A save folder that holds files, all of them temporaries left by writes cut
// off before their rename, holds no save: the first write of that save never
// finished. (A folder just made, still empty, is a save being made.)
bool HoldsOnlyLeftovers(const char* folderName) {
    char pattern[SAVEGAME_PATH_CAPACITY];
    if (Fmt_Print(pattern, sizeof pattern, "%s\\%s\\*", kCardFolder, folderName) >= sizeof pattern) return false;
    WIN32_FIND_DATAA entry;
    HANDLE handle = FindFirstFileA(pattern, &entry);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool leftovers = false, others = false;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        (IsTemporary(entry.cFileName) ? leftovers : others) = true;
    } while (!others && FindNextFileA(handle, &entry));
    FindClose(handle);
    return leftovers && !others;
}

// A listed entry is a save when it is a folder whose name is the folder name
// of the text after its ninth character.
bool ReadSaveEntry(const WIN32_FIND_DATAA& entry, char* outName) {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || std::strlen(entry.cFileName) < 9) return false;
    const char* name = entry.cFileName + 9;
    if (!IsSafeName(name)) return false;
    char expected[SAVEGAME_NAME_CAPACITY + 9];
    FolderName(name, expected);
    if (strcasecmp(expected, entry.cFileName) != 0 || HoldsOnlyLeftovers(entry.cFileName)) return false;
    Fmt_Copy(outName, SAVEGAME_NAME_CAPACITY, name);
    return true;
}

}  // namespace

u32 SaveGame_GetDevices(char* out) {
    for (u32 i = 0; i < SAVEGAME_DEVICE_COUNT; ++i) out[i] = static_cast<char>('A' + i);
    return SAVEGAME_DEVICE_COUNT;
}

u32 SaveGame_GetDeviceName(char, char* out, u32 size) {
    if (!out || size == 0) return 1;
    char text[TEXT_LINE_CAPACITY];
    Text_Get("LS_CardNamePC", 0, text, sizeof text);
    Fmt_Copy(out, size, text);
    return 1;
}

u32 SaveGame_MakeFolder(char device, const char* name, char* out) {
    if (!IsSafeName(name) || !out) return 0;
    char folder[SAVEGAME_NAME_CAPACITY + 9];
    FolderName(name, folder);
    char path[SAVEGAME_PATH_CAPACITY];
    Fmt_Print(path, sizeof path, "%s\\%s", kCardFolder, folder);
    if (!MakeFolder(kCardFolder) || !MakeFolder(path)) return 0;
    Fmt_Print(out, SAVEGAME_PATH_CAPACITY, "%c:\\%s\\", device, path);
    return 1;
}

u32 SaveGame_WriteFile(const char* folder, const char* fileName, const void* data, u32 size) {
    char path[kFileCapacity], temporary[kFileCapacity];
    if (!FilePath(folder, fileName, path) || (!data && size > 0)) return 0;
    if (Fmt_Print(temporary, sizeof temporary, "%s%s", path, kTemporaryEnding) >= sizeof temporary) return 0;
    FILE* file = Win_fopen(temporary, "wb");
    if (!file) return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    // Write-through: the new record is on the disk before it replaces the
    // old one, so a crash or power cut leaves one of the two whole.
    if (written && closed && MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 1;
    DeleteFileA(temporary);
    return 0;
}

u32 SaveGame_ReadFile(const char* folder, const char* fileName, void* buffer, u32 size) {
    char path[kFileCapacity];
    if (!FilePath(folder, fileName, path) || (!buffer && size > 0)) return 0;
    FILE* file = Win_fopen(path, "rb");
    if (!file) return 0;
    const bool read = std::fread(buffer, 1, size, file) == size;
    std::fclose(file);
    return read ? 1 : 0;
}

u32 SaveGame_GetFileSize(const char* folder, const char* fileName) {
    char path[kFileCapacity];
    if (!FilePath(folder, fileName, path)) return 0xFFFFFFFFu;
    FILE* file = Win_fopen(path, "rb");
    if (!file) return 0xFFFFFFFFu;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::fclose(file);
    return size < 0 || size >= 0xFFFFFFFFL ? 0xFFFFFFFFu : static_cast<u32>(size);
}

u32 SaveGame_DeleteFile(const char* folder, const char* fileName) {
    char path[kFileCapacity];
    if (!FilePath(folder, fileName, path)) return 0;
    if (!DeleteFileA(path) && GetLastError() != ERROR_FILE_NOT_FOUND) return 0;
    // A temporary left by a write cut off before its rename goes too, or it
    // would keep the emptied folder on the card.
    char temporary[kFileCapacity];
    if (Fmt_Print(temporary, sizeof temporary, "%s%s", path, kTemporaryEnding) < sizeof temporary) DeleteFileA(temporary);
    // The save's folder goes with its last file; one that holds others stays.
    RemoveDirectoryA(folder + kDrivePrefix);
    return 1;
}

HANDLE SaveGame_FindFirst(char* outName) {
    WIN32_FIND_DATAA entry;
    char pattern[SAVEGAME_PATH_CAPACITY];
    Fmt_Print(pattern, sizeof pattern, "%s\\*", kCardFolder);
    HANDLE handle = FindFirstFileA(pattern, &entry);
    if (handle == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    do {
        if (ReadSaveEntry(entry, outName)) return handle;
    } while (FindNextFileA(handle, &entry));
    FindClose(handle);
    return INVALID_HANDLE_VALUE;
}

u32 SaveGame_FindNext(HANDLE handle, char* outName) {
    WIN32_FIND_DATAA entry;
    while (FindNextFileA(handle, &entry)) {
        if (ReadSaveEntry(entry, outName)) return 1;
    }
    return 0;
}

void SaveGame_FindClose(HANDLE handle) {
    if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
}

u32 SaveGame_SizeInKB(u32 bytes) { return bytes <= 1024 ? 1 : static_cast<u32>((u64{bytes} + 1023) / 1024); }

u32 Save_GetFreeDiskSpace() {
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!GetDiskFreeSpaceA(nullptr, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) return 0;
    // In 64 bits: a 32-bit product wraps on any disk with 4 GB free.
    const u64 bytes = u64{sectorsPerCluster} * bytesPerSector * freeClusters;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(bytes);
}

void Time_GetDateString(char* out) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(out, 26, "%a %b %e %H:%M:%S %Y\n", &local);
}
