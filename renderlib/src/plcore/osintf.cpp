/*
 * Fills the engine's file table with thin wrappers over C stdio, passing each FILE as an untyped
 * pointer. OsFileInterfaceInit overwrites the whole table, so replacements must be installed after
 * it.
 */
#include "renderlib/src/plcore/osintf.h"

#include <climits>
#include <cstdio>

#include "os/win32/crt_file.h"
#include "renderlib/src/engine.h"

// Seek hands its origin straight to fseek, so the values must agree.
static_assert(OsFileSeekSet == SEEK_SET && OsFileSeekCurrent == SEEK_CUR && OsFileSeekEnd == SEEK_END);

namespace {

FILE* File(void* file) { return static_cast<FILE*>(file); }

void* Open(const char* name, const char* mode) { return Win_fopen(name, mode); }

// Tests by opening for reading, so a file that can't be opened counts as absent.
i32 Exists(const char* name) {
    FILE* file = Win_fopen(name, "rb");
    if (!file) return 0;
    std::fclose(file);
    return 1;
}

i32 Close(void* file) { return std::fclose(File(file)); }

std::size_t Read(void* buffer, std::size_t size, std::size_t count, void* file) {
    return std::fread(buffer, size, count, File(file));
}

std::size_t Write(const void* buffer, std::size_t size, std::size_t count, void* file) {
    return std::fwrite(buffer, size, count, File(file));
}

char* GetLine(char* buffer, i32 maxLength, void* file) { return std::fgets(buffer, maxLength, File(file)); }

i32 PutLine(const char* text, void* file) { return std::fputs(text, File(file)); }

i32 EndOfFile(void* file) { return std::feof(File(file)); }

i32 Seek(void* file, i64 offset, i32 origin) {
    // A Windows long has 32 bits; larger offsets fail here instead of being cut short.
    if (offset < LONG_MIN || offset > LONG_MAX) return -1;
    return std::fseek(File(file), static_cast<long>(offset), origin);
}

i32 Flush(void* file) { return std::fflush(File(file)); }

i64 Tell(void* file) { return std::ftell(File(file)); }

}  // namespace

OsFileInterface* OsGetFileInterface() { return &engineInstance->fileFuncs; }

i32 OsFileInterfaceInit() {
    // The order must match the members of OsFileInterface.
    engineInstance->fileFuncs =
        OsFileInterface{Exists, Open, Close, Read, Write, GetLine, PutLine, EndOfFile, Seek, Flush, Tell};
    return 1;
}
