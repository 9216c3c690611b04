#pragma once
// Small text tests and parsers.
#include "base/types.h"

// 1 for "TRUE", "YES", "ON" or "1" in any case, else 0.
u32 Str_ParseBool(const char* text);
// First place where pattern starts, compared without regard to case, or null.
const char* Str_FindNoCase(const char* text, const char* pattern);
// Leading hexadecimal digits, read while the value is at most 0x0FFFFFFF;
// *end (when given) receives the first character not used.
u32 Str_ParseHex(const char* text, const char** end);
// Case-insensitive equality of two texts (ASCII letters fold).
bool Str_EqualNoCase(const char* a, const char* b);
