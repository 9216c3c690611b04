/*
 * Widens bytes one for one, so the output length equals the input length and is checked before
 * anything is written.
 */
#include "os/win32/unicode.h"

#include <cstring>

#include "os/win32/errors.h"

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int count, LPWSTR out, int capacity) {
    if (codePage != CP_ACP || !text || count == 0 || capacity < 0 || (capacity > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t length = count < 0 ? std::strlen(text) + 1 : static_cast<size_t>(count);
    if (capacity == 0) return static_cast<int>(length);
    if (length > static_cast<size_t>(capacity)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Through unsigned char, because a signed 0xE9 would widen to 0xFFE9 instead of 0x00E9.
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(text[i]);
    return static_cast<int>(length);
}
