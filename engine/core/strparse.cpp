/*
 * Compares, searches and parses plain C strings without keeping state, folding only ASCII letters.
 */
#include "engine/core/strparse.h"

#include <initializer_list>

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool Str_EqualNoCase(const char* a, const char* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (Upper(*a) != Upper(*b)) return false;
    // Both must end together: "ON" against "ONE" stops at the terminator and is unequal.
    return *a == *b;
}

u32 Str_ParseBool(const char* text) {
    for (const char* word : {"TRUE", "YES", "ON", "1"})
        if (Str_EqualNoCase(text, word)) return 1;
    return 0;
}

const char* Str_FindNoCase(const char* text, const char* pattern) {
    if (!text || !pattern) return nullptr;
    for (const char* start = text;; ++start) {
        const char* t = start;
        const char* p = pattern;
        while (*p && Upper(*t) == Upper(*p)) ++t, ++p;
        // Tested before the end of text, so an empty pattern matches even an empty text.
        if (!*p) return start;
        if (!*start) return nullptr;
    }
}

u32 Str_ParseHex(const char* text, const char** end) {
    u32 value = 0;
    const char* p = text;
    if (p) {
        // The bound leaves room for one more digit: after "12345678" a ninth stays unread, while
        // leading zeros use up nothing.
        for (int digit; value <= 0x0FFFFFFFu && (digit = HexDigit(*p)) >= 0; ++p) value = value * 16 + digit;
    }
    if (end) *end = p;
    return value;
}
