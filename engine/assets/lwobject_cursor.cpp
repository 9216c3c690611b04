// The bounded cursor's names and sub-chunks, and the reader's string copies.
#include <cstring>

#include "engine/assets/lwobject_internal.h"

// The result points into the chunk data and lives only as long as that.
const char* LwoCursor::Name() {
    if (!ok) return nullptr;
    const char* start = reinterpret_cast<const char*>(data + pos);
    const void* end = std::memchr(start, 0, size - pos);
    if (!end) {
        // Asks for one byte more than is left, which makes Take clear ok and move to the end.
        Take(size - pos + 1);
        return nullptr;
    }
    const u32 length = static_cast<u32>(static_cast<const char*>(end) - start) + 1;
    const u32 padded = length + (length & 1);
    Take(padded <= Remaining() ? padded : length);  // a missing pad byte at the very end is tolerated
    return start;
}

// False means a normal end while ok is still set, and corrupt data once it is cleared. body covers
// the unpadded length and moves independently of this cursor.
bool LwoCursor::SubChunk(u32* id, LwoCursor* body) {
    if (!ok || Remaining() == 0) return false;
    *id = U32();
    const u32 length = U16();
    if (!ok || length > Remaining()) {
        ok = 0;
        return false;
    }
    *body = LwoCursor_Make(data + pos, length);
    const u32 padded = length + (length & 1);
    Take(padded <= Remaining() ? padded : length);
    return true;
}

char* Lwo_DupRange(const char* text, u32 n) {
    char* copy = static_cast<char*>(Mem_AllocAligned(n + 1, 4));
    if (!copy) return nullptr;
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

// A path ending in a separator gives an empty name.
char* Lwo_DupFileName(const char* path, const char* separators) {
    if (!path) return nullptr;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (std::strchr(separators, *p)) name = p + 1;
    return Mem_StrDup(name);
}
