/*
 * Turns either the virtual clock or the host's real-time clock into separate UTC fields, and
 * renders a time of day from a picture string. Both clocks go through the same converter, so the
 * fields mean the same whichever is in use. The formatter builds the whole text first and writes
 * to the caller's buffer only once it is known to fit.
 */
#include "os/win32/systemtime.h"

#include <ctime>
#include <string>

#include "os/win32/clock.h"
#include "os/win32/errors.h"

namespace {

// 2006-01-01 00:00:00 UTC in seconds since 1970.
constexpr i64 kVirtualEpoch = 1136073600;

void FromUnix(i64 seconds, u32 milliseconds, LPSYSTEMTIME out) {
    time_t t = static_cast<time_t>(seconds);
    tm parts;
    gmtime_r(&t, &parts);
    // gmtime_r counts years from 1900 and months from 0, hence the two offsets; its weekday
    // already has Sunday as 0.
    out->wYear = static_cast<WORD>(parts.tm_year + 1900);
    out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    out->wDay = static_cast<WORD>(parts.tm_mday);
    out->wHour = static_cast<WORD>(parts.tm_hour);
    out->wMinute = static_cast<WORD>(parts.tm_min);
    out->wSecond = static_cast<WORD>(parts.tm_sec);
    out->wMilliseconds = static_cast<WORD>(milliseconds);
}

void AppendNumber(std::string& text, unsigned value, bool twoDigits) {
    if (twoDigits && value < 10) text += '0';
    text += std::to_string(value);
}

}  // namespace

void GetSystemTime(LPSYSTEMTIME time) {
    if (!time) return;
    if (Os_ClockIsVirtual()) {
        // 1,500,000,000 ns is 1500 ms, which becomes one second past the epoch and 500 ms.
        u64 ms = Os_ClockNanoseconds() / 1000000ull;
        FromUnix(kVirtualEpoch + static_cast<i64>(ms / 1000), static_cast<u32>(ms % 1000), time);
        return;
    }
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    FromUnix(now.tv_sec, static_cast<u32>(now.tv_nsec / 1000000), time);
}

int GetTimeFormatA(LCID, DWORD, const SYSTEMTIME* time, LPCSTR picture, LPSTR out, int capacity) {
    if (!picture || capacity < 0 || (capacity > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SYSTEMTIME now;
    if (!time) {
        GetSystemTime(&now);
        time = &now;
    }
    std::string text;
    for (const char* p = picture; *p;) {
        char c = *p;
        if (c == '\'') {
            ++p;
            while (*p) {
                // The doubled quote is tested first, since its first half would otherwise end the
                // literal. A literal without a closing quote runs to the end of the picture.
                if (*p == '\'' && p[1] == '\'') {
                    text += '\'';
                    p += 2;
                } else if (*p == '\'') {
                    ++p;
                    break;
                } else {
                    text += *p++;
                }
            }
            continue;
        }
        // A run of one letter is one field, so "hhh" formats like "hh".
        int run = 1;
        while (p[run] == c) ++run;
        bool two = run >= 2;
        switch (c) {
        case 'H': AppendNumber(text, time->wHour, two); break;
        // Hours 0 and 12 both leave remainder 0 and show as 12; 13 shows as 1.
        case 'h': AppendNumber(text, time->wHour % 12 ? time->wHour % 12 : 12, two); break;
        case 'm': AppendNumber(text, time->wMinute, two); break;
        case 's': AppendNumber(text, time->wSecond, two); break;
        case 't':
            text += time->wHour < 12 ? 'A' : 'P';
            if (two) text += 'M';
            break;
        default: text.append(static_cast<size_t>(run), c); break;
        }
        p += run;
    }
    int needed = static_cast<int>(text.size()) + 1;
    if (capacity == 0) return needed;
    if (needed > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(out, text.size());
    out[text.size()] = '\0';
    return needed;
}
