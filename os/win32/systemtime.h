#pragma once
// The wall-clock date and time, and their text form. With a virtual clock
// (os/win32/clock.h) the date starts at 2006-01-01 00:00:00.000 UTC and moves
// with the virtual time, so texts made from it repeat from run to run.
#include "os/win32/windef.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;
typedef DWORD LCID;

#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_USER_DEFAULT 0x0400u

// The current time in UTC.
void GetSystemTime(LPSYSTEMTIME time);

// Formats the time of day by a picture: h, hh (12-hour), H, HH (24-hour),
// m, mm, s, ss, t, tt (A/P, AM/PM) and literals in single quotes ('' gives
// a quote); other characters are copied. A null time is the current local
// time. Returns the characters written with the terminator, or the size
// needed when capacity is 0; 0 with ERROR_INSUFFICIENT_BUFFER when the text
// does not fit. Every locale formats alike.
int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR picture, LPSTR out, int capacity);
