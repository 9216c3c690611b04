/*
 * Checks the verb and the address, then spawns the opener directly with an argument vector, so no
 * process starts for a request that is refused. The result tells whether the spawn succeeded, not
 * whether a browser showed the page.
 */
#include "os/win32/shell.h"

#include <spawn.h>
#include <strings.h>

#include <cstdint>
#include <cstring>

extern char** environ;

namespace {

constexpr std::uintptr_t kStarted = 42;
constexpr size_t kMaxAddress = 2048;

HINSTANCE Result(std::uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

bool IsWebAddress(const char* text) {
    const size_t scheme = strncasecmp(text, "https://", 8) == 0 ? 8 : (strncasecmp(text, "http://", 7) == 0 ? 7 : 0);
    if (scheme == 0 || text[scheme] == '\0') return false;
    size_t length = 0;
    for (const char* c = text; *c; ++c, ++length) {
        // No blanks, control characters or bytes outside ASCII: a link the
        // opener could read as something other than one address is refused.
        const unsigned char u = static_cast<unsigned char>(*c);
        // Tested before counting, so 2048 bytes pass and one more is refused.
        if (u <= 0x20 || u >= 0x7F || length >= kMaxAddress) return false;
    }
    return true;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int) {
    if (!verb || std::strcmp(verb, "open") != 0 || !file || !IsWebAddress(file)) return Result(SE_ERR_NOASSOC);
    char opener[] = "xdg-open";
    char* address = const_cast<char*>(file);
    char* argv[] = {opener, address, nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return Result(SE_ERR_ACCESSDENIED);
    return Result(kStarted);
}
