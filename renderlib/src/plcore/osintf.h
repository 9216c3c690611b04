#pragma once
// The file interface: the eleven file functions through which the rendering
// library reaches files. Callers may replace entries in place. The defaults
// are the C runtime's over Windows paths ('\' separators, names found
// without regard to case).
#include <cstddef>

#include "base/types.h"

// Seek origins, as the C runtime's.
enum : i32 {
    OsFileSeekSet = 0,
    OsFileSeekCurrent = 1,
    OsFileSeekEnd = 2,
};

struct OsFileInterface {
    i32 (*exists)(const char* name);
    void* (*open)(const char* name, const char* mode);
    i32 (*close)(void* file);  // 0 on success
    std::size_t (*read)(void* buffer, std::size_t size, std::size_t count, void* file);
    std::size_t (*write)(const void* buffer, std::size_t size, std::size_t count, void* file);
    char* (*getLine)(char* buffer, i32 maxLength, void* file);
    i32 (*putLine)(const char* text, void* file);
    i32 (*endOfFile)(void* file);  // non-zero at the end
    i32 (*seek)(void* file, i64 offset, i32 origin);  // 0 on success
    i32 (*flush)(void* file);
    i64 (*tell)(void* file);  // -1 on failure
};

// The live table in the engine instance.
OsFileInterface* OsGetFileInterface();
// Installs the defaults.
i32 OsFileInterfaceInit();
