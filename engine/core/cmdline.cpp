/*
 * Keeps one static copy of the command line, split into tokens, and lets variadic readers pick
 * options out of a token array. Each public reader walks its name and output pairs and scans the
 * whole array for each name, so a later occurrence of an option overwrites an earlier one. With
 * remove set, a reader nulls the tokens it took, so the order of reader calls decides what later
 * ones see.
 */
#include "engine/core/cmdline.h"

#include <climits>
#include <cstdarg>
#include <initializer_list>

#include "base/format.h"
#include "engine/core/strparse.h"
#include "engine/core/tokenize.h"

namespace {

char g_text[CMDLINE_MAX_CHARS];
char* g_tokens[CMDLINE_MAX_TOKENS];
u32 g_count = 0;

bool IsOption(const char* token, const char* name) { return token && token[0] == '-' && Str_EqualNoCase(token + 1, name); }

// Kept apart from Str_ParseBool so that an unknown word can be told from a false one.
bool IsFalseWord(const char* text) {
    for (const char* word : {"FALSE", "NO", "OFF", "0"})
        if (Str_EqualNoCase(text, word)) return true;
    return false;
}

i32 LeadingInt(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    i64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Stopping at 2^31 keeps long digit runs from overflowing and still lets -2147483648
        // through; 99999999999 ends as 2147483647.
        if (value > i64{INT_MAX} + 1) value = i64{INT_MAX} + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<i32>(value);
}

void ReadFlag(u32 count, char** tokens, u32 remove, const char* name, u32* out) {
    for (u32 i = 0; i < count; ++i) {
        if (!IsOption(tokens[i], name)) continue;
        // The documented rule sets a flag that is the last token without
        // removing it; here it is removed like any other flag without a
        // value, because a caller that asks for removal reads what remains
        // as options no reader has taken yet.
        if (i + 1 == count || !tokens[i + 1] || tokens[i + 1][0] == '-') {
            *out = 1;
            if (remove) tokens[i] = nullptr;
        } else {
            if (Str_ParseBool(tokens[i + 1]))
                *out = 1;
            else if (IsFalseWord(tokens[i + 1]))
                *out = 0;
            // The value goes too, even when it was neither a true nor a false word.
            if (remove) tokens[i] = tokens[i + 1] = nullptr;
            ++i;
        }
    }
}

// Finds each "-name value" pair and hands the value to store.
template <typename Store>
void ReadValues(u32 count, char** tokens, u32 remove, const char* name, Store store) {
    // An option in last place has no value and is passed over. Unlike flags, a value may start
    // with '-', so "-x -5" hands over "-5".
    for (u32 i = 0; i + 1 < count; ++i) {
        if (!IsOption(tokens[i], name) || !tokens[i + 1]) continue;
        store(tokens[i + 1]);
        if (remove) tokens[i] = tokens[i + 1] = nullptr;
        // Steps past the value so that it is not taken for an option: in "-f -f 3" the second "-f"
        // is only a value.
        ++i;
    }
}

}  // namespace

void CmdLine_Set(const char* commandLine) {
    Fmt_Copy(g_text, commandLine);
    u32 n = Str_SplitWhite(g_text, g_tokens, CMDLINE_MAX_TOKENS, 1);
    // The count is limited to the array size, so readers never index past g_tokens.
    g_count = n < CMDLINE_MAX_TOKENS ? n : CMDLINE_MAX_TOKENS;
}

char** CmdLine_GetTokens(u32* count) {
    if (count) *count = g_count;
    return g_tokens;
}

void CmdLine_GetFlags(u32 count, char** tokens, u32 remove, ...) {
    va_list args;
    va_start(args, remove);
    // The null name ends the list before any output is fetched; a null output only skips its own
    // pair.
    while (const char* name = va_arg(args, const char*)) {
        u32* out = va_arg(args, u32*);
        if (tokens && out) ReadFlag(count, tokens, remove, name, out);
    }
    va_end(args);
}

void CmdLine_GetInts(u32 count, char** tokens, u32 remove, ...) {
    va_list args;
    va_start(args, remove);
    while (const char* name = va_arg(args, const char*)) {
        i32* out = va_arg(args, i32*);
        if (tokens && out) ReadValues(count, tokens, remove, name, [out](const char* v) { *out = LeadingInt(v); });
    }
    va_end(args);
}

void CmdLine_GetStrings(u32 count, char** tokens, u32 remove, ...) {
    va_list args;
    va_start(args, remove);
    while (const char* name = va_arg(args, const char*)) {
        char** out = va_arg(args, char**);
        // The caller gets a pointer to the token's own text, not a copy. Removal nulls only the
        // array entry, so the text stays readable.
        if (tokens && out) ReadValues(count, tokens, remove, name, [out](char* v) { *out = v; });
    }
    va_end(args);
}
