#pragma once
// The string functions reached through the engine instance, and the core's
// own string helpers.
#include <cstdarg>
#include <cstddef>

#include "base/types.h"

struct StringFunctions {
    int (*format)(char* buffer, std::size_t size, const char* format, ...);
    int (*formatV)(char* buffer, std::size_t size, const char* format, va_list args);
    char* (*copy)(char* destination, const char* source);
    char* (*copyN)(char* destination, const char* source, std::size_t count);
    char* (*append)(char* destination, const char* source);
    char* (*appendN)(char* destination, const char* source, std::size_t count);
    char* (*findLastChar)(const char* string, int c);
    char* (*findChar)(const char* string, int c);
    char* (*findString)(const char* string, const char* sub);
    int (*compare)(const char* a, const char* b);
    int (*compareN)(const char* a, const char* b, std::size_t count);
    int (*compareNoCase)(const char* a, const char* b);
    std::size_t (*length)(const char* string);
    char* (*toUpper)(char* string);
    char* (*toLower)(char* string);
    char* (*tokenize)(char* string, const char* delimiters);
    int (*scan)(const char* string, const char* format, ...);
};

// Installs the defaults into the engine instance.
void StringFunctionsInit();

// 0 when equal ignoring the case of A-Z (or when either is null), else the
// difference of the first differing characters folded to lower case.
int StringCompareNoCase(const char* a, const char* b);
char* StringToUpper(char* string);
char* StringToLower(char* string);
// Searching for the zero character gives the terminator.
char* StringFindChar(const char* string, int c);
char* StringFindLastChar(const char* string, int c);
