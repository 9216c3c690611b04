/*
 * Checks the system date under the fixed-step clock and the text GetTimeFormatA makes from a
 * picture. The first test changes clock settings that outlive it, so the fixture restores them
 * after each test.
 */
#include "os/win32/systemtime.h"

#include <gtest/gtest.h>

#include "os/win32/clock.h"
#include "os/win32/timer.h"

namespace {

class SystemTimeTest : public ::testing::Test {
protected:
    void TearDown() override { Os_ClockReadEnvironment(); }
};

TEST_F(SystemTimeTest, VirtualClockGivesARepeatableDate) {
    Os_ClockSetFixedStep(0.5);
    Sleep(0);
    // Advances 47109 seconds and 123 ms, given in nanoseconds, from midnight to 13:05:09.123. The
    // ull suffixes keep the product in 64 bits.
    Os_ClockAdvanceSleep((3600ull * 13 + 60 * 5 + 9) * 1000000000ull + 123000000ull);
    SYSTEMTIME t;
    GetSystemTime(&t);
    EXPECT_EQ(t.wYear, 2006);
    EXPECT_EQ(t.wMonth, 1);
    EXPECT_EQ(t.wDay, 1);
    EXPECT_EQ(t.wDayOfWeek, 0);  // a Sunday
    EXPECT_EQ(t.wHour, 13);
    EXPECT_EQ(t.wMinute, 5);
    EXPECT_EQ(t.wSecond, 9);
    EXPECT_EQ(t.wMilliseconds, 123);
}

TEST_F(SystemTimeTest, PicturesFormatTheTimeOfDay) {
    // The weekday comes before the day: 4 is Thursday and 6 the day of the month.
    SYSTEMTIME t{2005, 10, 4, 6, 13, 5, 9, 123};
    struct Case {
        const char* picture;
        const char* text;
    } cases[] = {
        {"HH':'mm':'ss','", "13:05:09,"},
        {"H:m:s", "13:5:9"},
        {"hh mm tt", "01 05 PM"},
        {"h t", "1 P"},
        {"'It''s' HH", "It's 13"},
        {"x", "x"},
    };
    for (const Case& c : cases) {
        char out[64];
        int written = GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &t, c.picture, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.picture;
        // The count includes the terminator: "13:5:9" has six characters and gives 7.
        EXPECT_EQ(written, static_cast<int>(strlen(c.text)) + 1) << c.picture;
    }
}

TEST_F(SystemTimeTest, ShortBufferFailsAndSizeQueryCounts) {
    SYSTEMTIME t{2005, 10, 4, 6, 0, 0, 0, 0};
    char out[4];
    EXPECT_EQ(GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &t, "HH:mm", out, sizeof out), 0);
    EXPECT_EQ(GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &t, "HH:mm", nullptr, 0), 6);
}

}  // namespace
