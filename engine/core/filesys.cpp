/*
 * Routes the engine's file access through the platform's function table and counts the bytes read
 * on the way. Fs_Init saves the table in platform and puts ProgressRead in its read slot; Fs_Read
 * then calls live, which leads to ProgressRead and on to the saved read. Reads made by other users
 * of the same table are counted too. Names pass through Fs_ResolvePath before opening, and its
 * static result holds only until the next call.
 */
#include "engine/core/filesys.h"

#include <cstdarg>
#include <cstring>
#include <initializer_list>

#include "base/format.h"
#include "os/win32/path.h"
#include "os/win32/timer.h"

namespace {

constexpr u32 kResolvedCapacity = 1024;
constexpr u32 kReadsPerReport = 10;
constexpr u32 kReportIntervalMs = 100;

OsFileInterface platform{};
// Non-null exactly while the hook is in place; the wrappers below test it before use.
OsFileInterface* live = nullptr;

struct Progress {
    Fs_ReadProgressCallback callback = nullptr;
    void* arg = nullptr;
    u32 key = 0;
    f32 bytesRead = 0.0f;
    u32 readCounter = 0;
    u32 lastReportMs = 0;
    u32 paused = 0;
} progress;

std::size_t ProgressRead(void* buffer, std::size_t size, std::size_t count, void* file) {
    if (progress.paused) return platform.read(buffer, size, count, file);
    // Counts the bytes asked for, before the read, so a short read still adds its full request.
    progress.bytesRead += static_cast<f32>(size * count);
    if (progress.callback) {
        // The clock is looked at on every eleventh counted read: ten raise the counter to 10, the
        // next resets it. If too little time has passed, the bytes stay in the sum for a later
        // report.
        if (progress.readCounter == kReadsPerReport) {
            progress.readCounter = 0;
            const u32 now = timeGetTime();
            // Unsigned subtraction stays right when the millisecond clock wraps: 5 - 0xFFFFFFFB is
            // 10.
            const u32 elapsed = now - progress.lastReportMs;
            if (elapsed > kReportIntervalMs) {
                progress.callback(elapsed, progress.bytesRead, progress.arg);
                progress.lastReportMs = now;
                progress.bytesRead = 0.0f;
            }
        } else {
            ++progress.readCounter;
        }
    }
    return platform.read(buffer, size, count, file);
}

}  // namespace

void Fs_Init() {
    OsFileInterface* table = OsGetFileInterface();
    // A second hook would take the progress read for the platform's.
    if (!table || live) return;
    platform = *table;
    live = table;
    if (platform.read) live->read = ProgressRead;
}

void Fs_Shutdown() {
    if (!live) return;
    live->read = platform.read;
    live->getLine = platform.getLine;
    live = nullptr;
    // Drops the callback and its argument too, so a later Fs_Init starts with no report set.
    progress = Progress{};
}

const OsFileInterface* Fs_GetPlatformFileInterface() { return live ? &platform : nullptr; }

const char* Fs_ResolvePath(const char* name, u32 /*noDrive*/) {
    static char resolved[kResolvedCapacity];
    // sizeof counts the prefix's terminator, 6 in all, so the longest name accepted has 1018
    // characters: 5 + 1018 + 1 = 1024.
    if (!name || std::strlen(name) + sizeof("DATA\\") > sizeof(resolved)) return nullptr;
    // Names come from data files: one that climbs out of the data folder
    // with ".." is refused, whatever the platform layer would allow.
    if (!Os_PathStaysInside(name[0] == '\\' ? name + 1 : name)) return nullptr;
    char joined[kResolvedCapacity];
    // Joining in a separate buffer lets name point into resolved, as when an earlier result is
    // passed in.
    Fmt_Print(joined, sizeof(joined), "DATA\\%s", name);
    u32 out = 0;
    for (const char* p = joined; *p; ++p) {
        // Skips the first of each pair, so "\fx\a.txt", joined as "DATA\\fx\a.txt", becomes
        // "DATA\fx\a.txt". Pairs are taken once: four backslashes become two.
        if (p[0] == '\\' && p[1] == '\\') ++p;
        resolved[out++] = *p;
    }
    resolved[out] = '\0';
    return resolved;
}

void* Fs_Open(const char* name, const char* mode) {
    if (!live || !live->open || !mode) return nullptr;
    const char* path = Fs_ResolvePath(name, 0);
    return path ? live->open(path, mode) : nullptr;
}

i32 Fs_Close(void* file) { return live && live->close && file ? live->close(file) : 0; }

std::size_t Fs_Read(void* buffer, std::size_t size, std::size_t count, void* file) {
    return live && live->read && file ? live->read(buffer, size, count, file) : 0;
}

i32 Fs_Seek(void* file, i64 offset, i32 origin) {
    return live && live->seek && file ? live->seek(file, offset, origin) : 0;
}

i64 Fs_Tell(void* file) { return live && live->tell && file ? live->tell(file) : -1; }

char* Fs_Gets(char* buffer, i32 n, void* file) {
    return live && live->getLine && file ? live->getLine(buffer, n, file) : nullptr;
}

i32 Fs_Printf(void* file, const char* format, ...) {
    if (!live || !live->putLine || !file) return 0;
    char text[2048];
    va_list args;
    va_start(args, format);
    Fmt_PrintV(text, sizeof(text), format, args);
    va_end(args);
    return live->putLine(text, file);
}

char* Fs_ReadLine(char* buffer, i32 n, void* file) {
    char* line = Fs_Gets(buffer, n, file);
    if (line) {
        const std::size_t length = std::strlen(line);
        if (length && line[length - 1] == '\n') line[length - 1] = '\0';
    }
    return line;
}

u32 Fs_FileExists(const char* name) {
    for (const char* mode : {"r", "rb"}) {
        void* file = Fs_Open(name, mode);
        if (file) {
            Fs_Close(file);
            return 1;
        }
    }
    return 0;
}

u32 Fs_GetFileSize(const char* name, u32 binary) {
    void* file = Fs_Open(name, binary ? "rb" : "r");
    if (!file) return 0;
    Fs_Seek(file, 0, OsFileSeekEnd);
    const i64 size = Fs_Tell(file);
    Fs_Close(file);
    // A failed tell (-1) and a size that does not fit in 32 bits both give 0, the same answer as
    // for an empty file.
    return size > 0 && size <= 0xFFFFFFFF ? static_cast<u32>(size) : 0;
}

u32 Fs_GetOpenFileSize(void* file) {
    const i64 position = Fs_Tell(file);
    Fs_Seek(file, 0, OsFileSeekEnd);
    const i64 size = Fs_Tell(file);
    // Goes back to where the caller was, so the size can be asked for in the middle of reading.
    Fs_Seek(file, position, OsFileSeekSet);
    return size > 0 && size <= 0xFFFFFFFF ? static_cast<u32>(size) : 0;
}

void* Fs_ReadWholeFile(const char* name, u32* size, void* buffer, u32 max) {
    // A null buffer is accepted only with max 0, which asks for the size alone. The result is then
    // null even on success, so the caller must look at *size, which is left unwritten when the
    // file does not open.
    void* file = buffer || max == 0 ? Fs_Open(name, "rb") : nullptr;
    if (!file) return nullptr;
    const u32 total = Fs_GetOpenFileSize(file);
    if (size) *size = total;
    // A file larger than max is cut without failing; *size still holds the full size, so a caller
    // can tell by comparing it with max.
    const u32 wanted = total < max ? total : max;
    const std::size_t read = wanted ? Fs_Read(buffer, 1, wanted, file) : 0;
    Fs_Close(file);
    return read == wanted ? buffer : nullptr;
}

const char* Fs_GetExtension(const char* path) {
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    return dot ? dot + 1 : nullptr;
}

void Fs_SetReadProgressCallback(u32 key, Fs_ReadProgressCallback callback, void* arg) {
    progress.key = key;
    progress.callback = callback;
    progress.arg = arg;
    progress.bytesRead = 0.0f;
    progress.readCounter = 0;
    // Starts the interval here, so the first report does not include time from before the callback
    // was set.
    progress.lastReportMs = timeGetTime();
}

void Fs_PauseReadProgress(u32 paused) { progress.paused = paused ? 1 : 0; }

void Fs_ClearReadProgressCallback() {
    progress.callback = nullptr;
    progress.arg = nullptr;
}
