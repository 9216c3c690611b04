/*
 * Builds the timestamp from a date part, a time part and the milliseconds.
 */
#include "adclient/timetext.h"

#include <cstring>

#include "base/format.h"
#include "os/win32/systemtime.h"

void Adc_FormatTimeText(char (&out)[ADC_TIME_TEXT_CAPACITY]) {
    std::memset(out, 0, sizeof out);
    SYSTEMTIME now;
    GetSystemTime(&now);
    char date[32];
    Fmt_Print(date, sizeof date, "%d-%.2d-%.2d ", now.wYear, now.wMonth, now.wDay);
    char time[32] = "";
    // Quoted characters are copied literally, giving for example "13:05:09," with the comma ready
    // for the milliseconds. If the call fails, time stays empty.
    GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &now, "HH':'mm':'ss','", time, sizeof time);
    Fmt_Print(out, sizeof out, "%s%s%d", date, time, now.wMilliseconds);
}
