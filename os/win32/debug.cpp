/*
 * Writes trace text to stderr, adding a missing final newline, unless ORX_TRACE is unset, empty or
 * exactly "0".
 */
#include "os/win32/debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void OutputDebugStringA(LPCSTR text) {
    const char* wanted = std::getenv("ORX_TRACE");
    if (!text || !wanted || !*wanted || std::strcmp(wanted, "0") == 0) return;
    const std::size_t length = std::strlen(text);
    std::fprintf(stderr, "%s%s", text, length > 0 && text[length - 1] == '\n' ? "" : "\n");
}
