/*
 * Cuts a text into pieces in one pass by writing terminators into it. The stored tokens point into
 * the caller's buffer, so they last only as long as it does.
 */
#include "engine/core/tokenize.h"

#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

u32 Str_Tokenize(char* text, char** tokens, u32 max, const char* separator, u32 quotes) {
    if (!text || !*text) return 0;
    size_t sepLength = separator ? std::strlen(separator) : 0;
    // A text that is not empty has at least one piece, and count - 1 is the index of the current
    // one.
    u32 count = 1;
    if (tokens && max) tokens[0] = text;
    bool quoted = false;
    char* p = text;
    while (*p) {
        if (quotes && *p == '"') {
            if (quoted) {
                *p++ = '\0';
                quoted = false;
            } else {
                quoted = true;
                ++p;
                // The piece now starts after the opening quote; the closing quote becomes its
                // terminator.
                if (tokens && count <= max) tokens[count - 1] = p;
            }
            continue;
        }
        if (quoted) {
            ++p;
            continue;
        }
        char* next;
        if (sepLength) {
            if (std::strncmp(p, separator, sepLength) != 0) {
                ++p;
                continue;
            }
            next = p + sepLength;
        } else {
            if (!IsBlank(*p)) {
                ++p;
                continue;
            }
            next = p + 1;
            while (IsBlank(*next)) ++next;
        }
        *p = '\0';
        p = next;
        // With separator ",", "a,,b" gives "a", "" and "b", and "a," gives "a" and "".
        if (tokens && count < max) tokens[count] = p;
        ++count;
    }
    return count;
}

u32 Str_SplitWhite(char* text, char** tokens, u32 max, u32 quotes) {
    return Str_Tokenize(text, tokens, max, nullptr, quotes);
}
