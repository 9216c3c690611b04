#pragma once
// Every byte of a file read through the engine's file functions, or "<none>"
// when it does not open.
#include <string>

#include "engine/core/filesys.h"

inline std::string ReadThroughEngine(const char* name, const char* mode) {
    void* file = Fs_Open(name, mode);
    if (!file) return "<none>";
    std::string bytes;
    char buffer[4096];
    std::size_t got;
    while ((got = Fs_Read(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    Fs_Close(file);
    return bytes;
}
