/*
 * Wraps the C string calls so that the returned length is that of the text now in dst, even after
 * a cut.
 */
#include "base/format.h"

#include <cstdio>
#include <cstring>

size_t Fmt_PrintV(char* dst, size_t cap, const char* fmt, va_list args) {
    if (cap == 0) return 0;
    int n = std::vsnprintf(dst, cap, fmt, args);
    if (n < 0) {
        dst[0] = '\0';
        return 0;
    }
    // vsnprintf returns the uncut length: 12 characters into cap 8 store 7, and 7 is returned.
    return static_cast<size_t>(n) < cap ? static_cast<size_t>(n) : cap - 1;
}

size_t Fmt_Print(char* dst, size_t cap, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    size_t n = Fmt_PrintV(dst, cap, fmt, args);
    va_end(args);
    return n;
}

size_t Fmt_Copy(char* dst, size_t cap, const char* src) {
    if (cap == 0) return 0;
    size_t n = src ? std::strlen(src) : 0;
    if (n >= cap) n = cap - 1;
    if (n) std::memcpy(dst, src, n);
    dst[n] = '\0';
    return n;
}

size_t Fmt_Append(char* dst, size_t cap, const char* src) {
    if (cap == 0) return 0;
    // Stopping at cap - 1 leaves Fmt_Copy at least one byte for the terminator, even when dst has
    // none.
    size_t used = strnlen(dst, cap - 1);
    return used + Fmt_Copy(dst + used, cap - used, src);
}
