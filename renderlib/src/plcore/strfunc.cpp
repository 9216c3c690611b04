/*
 * Fills the engine instance's table of string functions, partly with the C library's routines and
 * partly with the helpers written here. The instance must exist before the table is installed. The
 * helpers fold A-Z and a-z only, so their results do not depend on the locale.
 */
#include "renderlib/src/plcore/strfunc.h"

#include <cstdio>
#include <cstring>

#include "renderlib/src/engine.h"

namespace {

// Bytes outside A-Z pass unchanged, the terminator among them.
int Lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// The C++ library overloads strstr on constness; this wrapper gives the one signature the table
// entry needs.
char* FindString(const char* string, const char* sub) { return const_cast<char*>(std::strstr(string, sub)); }

}  // namespace

int StringCompareNoCase(const char* a, const char* b) {
    if (!a || !b) return 0;
    for (;; ++a, ++b) {
        // Going through unsigned char makes bytes above 127 sort after ASCII, whether or not char
        // is signed.
        const int ca = Lower(static_cast<unsigned char>(*a));
        const int cb = Lower(static_cast<unsigned char>(*b));
        // Equal characters go on until the shared terminator. "Ab" against "aC" stops at 'b' - 'c'
        // and gives -1.
        if (ca != cb || ca == 0) return ca - cb;
    }
}

char* StringToUpper(char* string) {
    if (!string) return string;
    for (char* c = string; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    return string;
}

char* StringToLower(char* string) {
    if (!string) return string;
    for (char* c = string; *c; ++c)
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
    return string;
}

char* StringFindChar(const char* string, int c) {
    if (!string) return nullptr;
    const char wanted = static_cast<char>(c);
    for (const char* p = string;; ++p) {
        // The match is tested before the end, which is what lets a search for zero find the
        // terminator.
        if (*p == wanted) return const_cast<char*>(p);
        if (*p == 0) return nullptr;
    }
}

char* StringFindLastChar(const char* string, int c) {
    if (!string) return nullptr;
    const char wanted = static_cast<char>(c);
    const char* found = nullptr;
    for (const char* p = string;; ++p) {
        if (*p == wanted) found = p;
        if (*p == 0) return const_cast<char*>(found);
    }
}

void StringFunctionsInit() {
    StringFunctions& s = engineInstance->stringFuncs;
    s.format = std::snprintf;
    s.formatV = std::vsnprintf;
    s.copy = std::strcpy;
    s.copyN = std::strncpy;
    s.append = std::strcat;
    s.appendN = std::strncat;
    s.findLastChar = StringFindLastChar;
    s.findChar = StringFindChar;
    s.findString = FindString;
    s.compare = std::strcmp;
    s.compareN = std::strncmp;
    s.compareNoCase = StringCompareNoCase;
    s.length = std::strlen;
    s.toUpper = StringToUpper;
    s.toLower = StringToLower;
    s.tokenize = std::strtok;
    s.scan = std::sscanf;
}
