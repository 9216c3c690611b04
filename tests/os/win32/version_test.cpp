/*
 * Checks the Windows version reported to the program, and that a message box prints its caption
 * and text to stderr.
 */
#include "os/win32/version.h"

#include <gtest/gtest.h>

#include "os/win32/errors.h"
#include "os/win32/msgbox.h"

namespace {

TEST(Version, ReportsWindowsXpOfTheNtFamily) {
    OSVERSIONINFOA info{};
    // The caller states the structure's size before the call; the zero set further down is
    // refused.
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
    // The major version is in the low byte and the minor above it: 5 and 1 give 0x0105.
    EXPECT_EQ(GetVersion() & 0xFFFFu, 0x0105u);

    info.dwOSVersionInfoSize = 0;
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(MessageBox, WritesToStderrAndAnswersOk) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Movie not found", "Player", MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Player: Movie not found\n");
}

}  // namespace
