/*
 * Maps logical names to paths in a hashed folder tree and tells whether a converted file is older
 * than its source. Cache_Init fixes folderBits, which FolderDigits and FolderOf read for every
 * path, so it must run before the first Cache_MakePath and with the bit count the existing cache
 * was laid out for. Cache_MakePath only builds text and touches no disk. Cache_IsStale resolves
 * both names through the engine's file layer and compares last-write times.
 */
#include "engine/core/datacache.h"

#include <cstdarg>
#include <initializer_list>

#include "base/format.h"
#include "engine/core/filesys.h"
#include "engine/core/hash.h"
#include "engine/core/wad.h"
#include "os/win32/file.h"
#include "os/win32/folder.h"

namespace {

constexpr u32 kMaxFolderBits = 16;

u32 folderBits = CACHE_DEFAULT_FOLDER_BITS;

// Hex digits of a folder name: enough for the bits, and at least two.
int FolderDigits() {
    // Rounds up to whole hex digits: 6 bits give 9 / 4 = 2, 9 bits give 12 / 4 = 3.
    const u32 digits = (folderBits + 3) / 4;
    return static_cast<int>(digits < 2 ? 2 : digits);
}

// Zero bits need their own case, since shifting a 32-bit value by 32 is undefined. With 6 bits,
// 0xFF000000 >> 26 is folder 0x3f.
u32 FolderOf(u32 hash) { return folderBits ? hash >> (32 - folderBits) : 0; }

// The last-write time of a Windows path, or false when it does not open.
bool LastWriteTime(const char* path, FILETIME* time) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const BOOL ok = GetFileTime(file, nullptr, nullptr, time);
    CloseHandle(file);
    return ok != 0;
}

}  // namespace

void Cache_Init(u32 bits) {
    folderBits = bits < kMaxFolderBits ? bits : kMaxFolderBits;
    CreateDirectoryA("Data", nullptr);
    CreateDirectoryA("Data\\Cache", nullptr);
    char path[64];
    for (u32 i = 0; i < (1u << folderBits); ++i) {
        const size_t length = Fmt_Print(path, sizeof(path), "Data\\Cache\\%.*x", FolderDigits(), i);
        CreateDirectoryA(path, nullptr);
        for (const char* platform : {"pc", "ps2", "xbox", "ngc"}) {
            // Writes behind the folder part, so each platform name replaces the one before.
            Fmt_Print(path + length, sizeof(path) - length, "\\%s", platform);
            CreateDirectoryA(path, nullptr);
        }
    }
}

u32 Cache_MakePath(char* out, u32 capacity, const char* name, u32 withDataPrefix, const char* extFormat, ...) {
    if (!out || capacity == 0) return 0;
    out[0] = '\0';
    char extension[256] = "";
    if (extFormat) {
        va_list args;
        va_start(args, extFormat);
        const size_t length = Fmt_PrintV(extension, sizeof(extension), extFormat, args);
        va_end(args);
        if (length + 1 >= sizeof(extension)) return 0;
    }
    const u32 hash = Hash_String(name, 0, 1);
    char path[512];
    const size_t length = Fmt_Print(path, sizeof(path), "%sCache\\%.*x\\%.8x%s%s", withDataPrefix ? "Data\\" : "",
                                    FolderDigits(), FolderOf(hash), hash, extFormat ? "." : "", extension);
    if (length + 1 > capacity) return 0;
    Fmt_Copy(out, capacity, path);
    return 1;
}

u32 Cache_IsStale(const char* source, const char* cache) {
    if (Wad_IsMounted()) return 0;
    char cachePath[1024];
    const char* resolved = Fs_ResolvePath(cache, 0);
    if (!resolved) return 1;
    // Fs_ResolvePath returns one static buffer that the call for the source overwrites, so the
    // cache path is copied first.
    Fmt_Copy(cachePath, resolved);
    FILETIME cacheTime, sourceTime;
    if (!LastWriteTime(cachePath, &cacheTime)) return 1;
    resolved = Fs_ResolvePath(source, 0);
    if (!resolved || !LastWriteTime(resolved, &sourceTime)) return 0;
    // Equal times count as up to date.
    return CompareFileTime(&cacheTime, &sourceTime) < 0 ? 1 : 0;
}
