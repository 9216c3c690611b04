/*
 * Serves random bytes through getrandom behind a constant context handle, so acquiring and
 * releasing a context allocate and free nothing.
 */
#include "os/crypt/wincrypt.h"

#include <sys/random.h>

#include <cerrno>

#include "os/win32/errors.h"

namespace {
constexpr HCRYPTPROV kProvider = 0x43525950;  // the one context there is
}

BOOL CryptAcquireContextA(HCRYPTPROV* provider, LPCSTR, LPCSTR, DWORD, DWORD) {
    if (!provider) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *provider = kProvider;
    return TRUE;
}

BOOL CryptGenRandom(HCRYPTPROV provider, DWORD length, BYTE* buffer) {
    // A null buffer is accepted only when no bytes are asked for.
    if (provider != kProvider || (length && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (DWORD done = 0; done < length;) {
        // May return fewer bytes than asked, so the loop continues after those already written.
        const ssize_t got = getrandom(buffer + done, length - done, 0);
        if (got < 0) {
            // A signal interrupted the call before it gave bytes; try again.
            if (errno == EINTR) continue;
            SetLastError(ERROR_GEN_FAILURE);
            return FALSE;
        }
        done += static_cast<DWORD>(got);
    }
    return TRUE;
}

BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD) { return provider == kProvider ? TRUE : FALSE; }
