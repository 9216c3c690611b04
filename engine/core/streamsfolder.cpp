/*
 * Builds the path of a streamed file and tests it by opening and closing it, so out is written
 * only on success.
 */
#include "engine/core/streamsfolder.h"

#include <cstdio>

#include "base/format.h"
#include "os/win32/crt_file.h"

u32 Streams_FindFile(char* out, u32 capacity, const char* name, const char* extension, u32 parent) {
    if (!out || !name || !extension) return 0;
    char path[1024];
    const std::size_t length =
        Fmt_Print(path, sizeof(path), "%sStreams\\%s.%s", parent ? "..\\" : "", name, extension);
    // The + 1 counts the terminator.
    if (length + 1 >= sizeof(path) || length + 1 > capacity) return 0;
    FILE* file = Win_fopen(path, "r");
    if (!file) return 0;
    std::fclose(file);
    Fmt_Copy(out, capacity, path);
    return 1;
}
