/*
 * Wraps C string calls and adds comparison and bounded formatting. Except for the buffer limit in
 * the formatters, sizes are not checked: texts must be non-null and zero-terminated, and the
 * destination of copy must hold the whole source.
 */
#include "phbase/string/physicsstring.h"

#include <cstring>

#include "base/format.h"

namespace PhysicsString {

i32 length(const char* text) { return static_cast<i32>(std::strlen(text)); }

void copy(char* dst, const char* src) { std::strcpy(dst, src); }

int compare(const char* a, const char* b) {
    // Unsigned, so that bytes above 127 sort after the ASCII characters on every platform.
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    // Testing x alone is enough, as a y that ends first differs from x. For "ab" and "abc" the
    // loop stops at 0 against 'c', giving -1.
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    if (*x == *y) return 0;
    return *x < *y ? -1 : 1;
}

char toLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int compareNoCase(const char* a, const char* b) {
    // Only the end of a stops the loop: "File" against "file.cpp" gives 0, but "file.cpp" against
    // "file" meets '.' against 0 and gives 1.
    for (; *a; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(toLower(*a));
        unsigned char y = static_cast<unsigned char>(toLower(*b));
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

i32 formatListN(char* buffer, i32 maxCount, const char* format, va_list args) {
    if (maxCount <= 0) return 0;
    return static_cast<i32>(Fmt_PrintV(buffer, static_cast<size_t>(maxCount), format, args));
}

i32 formatN(char* buffer, i32 maxCount, const char* format, ...) {
    va_list args;
    va_start(args, format);
    i32 n = formatListN(buffer, maxCount, format, args);
    va_end(args);
    return n;
}

const char* findChar(const char* text, char c) { return std::strchr(text, c); }

}  // namespace PhysicsString
