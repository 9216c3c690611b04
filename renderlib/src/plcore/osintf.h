#pragma once
// The file interface: the eleven file functions through which the rendering
// library reaches files. Callers may replace entries in place.
#include <cstddef>

#include "base/types.h"

struct OsFileInterface {
    i32 (*exists)(const char* name);
    void* (*open)(const char* name, const char* mode);
    i32 (*close)(void* file);
    std::size_t (*read)(void* buffer, std::size_t size, std::size_t count, void* file);
    std::size_t (*write)(const void* buffer, std::size_t size, std::size_t count, void* file);
    char* (*getLine)(char* buffer, i32 maxLength, void* file);
    i32 (*putLine)(const char* text, void* file);
    i32 (*endOfFile)(void* file);
    i32 (*seek)(void* file, i64 offset, i32 origin);
    i32 (*flush)(void* file);
    i64 (*tell)(void* file);
};

OsFileInterface* OsGetFileInterface();
i32 OsFileInterfaceInit();
