#pragma once
// Bounded string formatting: never writes past the buffer, always terminates
// (when the capacity is non-zero).
#include <cstdarg>

#include "base/types.h"

// Formats into dst of capacity cap. Returns the length written (without the
// terminator); a result that did not fit is cut and cap - 1 is returned.
size_t Fmt_Print(char* dst, size_t cap, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
size_t Fmt_PrintV(char* dst, size_t cap, const char* fmt, va_list args);

// Copies src into dst of capacity cap, cut to fit; returns the length copied.
size_t Fmt_Copy(char* dst, size_t cap, const char* src);

// Appends src to the text already in dst; returns the new length.
size_t Fmt_Append(char* dst, size_t cap, const char* src);

template <size_t N>
inline size_t Fmt_Copy(char (&dst)[N], const char* src) {
    return Fmt_Copy(dst, N, src);
}
