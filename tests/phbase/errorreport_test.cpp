/*
 * Checks the report handlers and the table that silences single error sites. Handlers write one
 * line to stderr; a warning then returns, while an error or assert ends the process, so those run
 * inside EXPECT_DEATH, which uses a child process and matches its stderr. The fixture starts and
 * stops the library around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "phbase/librarytest.h"
#include "phbase/system/errorreport.h"

namespace {

using ErrorReportTest = LibraryTest;

TEST_F(ErrorReportTest, WarningWritesOneLineAndReturns) {
    testing::internal::CaptureStderr();
    // The path is printed as passed, with its folders and mixed separators, not cut to the base
    // name.
    ErrorReport::handlers[REPORT_SLOT_WARNING]("Warning", "wheels missing", "phdynamics\\world/world.cpp", 35);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "phdynamics\\world/world.cpp:35: Warning : 'wheels missing'\n");
}

TEST_F(ErrorReportTest, BaseNameTakesTheTextAfterTheLastSeparator) {
    EXPECT_STREQ(ErrorReport::baseName("c:\\src\\phys/world.cpp"), "world.cpp");
    EXPECT_STREQ(ErrorReport::baseName("src/a\\b.cpp"), "b.cpp");
    EXPECT_STREQ(ErrorReport::baseName("plain"), "plain");
    EXPECT_STREQ(ErrorReport::baseName("dir/"), "");
}

using ErrorReportDeathTest = ErrorReportTest;

TEST_F(ErrorReportDeathTest, ErrorStopsTheProgramAfterItsLine) {
    EXPECT_DEATH(ErrorReport::handlers[REPORT_SLOT_ERROR]("Error", "bad thing", "phbase/x.cpp", 12),
                 "phbase/x\\.cpp:12: Error : 'bad thing'\n");
    EXPECT_DEATH(ErrorReport::handlers[REPORT_SLOT_ASSERT]("Error", "assertion", "a.cpp", 3), "a\\.cpp:3: Error");
}

TEST_F(ErrorReportDeathTest, DisableTableSilencesOneSite) {
    // The entry matches by base name without regard to case, so WORLD.cpp at 35 covers
    // c:\build\phdynamics/world.cpp at 35.
    ErrorReport::getInstance()->addDisabled("WORLD.cpp", 35);
    ASSERT_EQ(ErrorReport::getInstance()->getDisabledCount(), 1);
    EXPECT_STREQ(ErrorReport::getInstance()->getDisabled(0).file, "WORLD.cpp");
    EXPECT_EQ(ErrorReport::getInstance()->getDisabled(0).line, 35);
    testing::internal::CaptureStderr();
    // This runs in the test process itself, so an entry that failed to match would end the whole
    // run here.
    ErrorReport::reportError("Error", "silenced", "c:\\build\\phdynamics/world.cpp", 35);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Another line of the same file, or another file, still stops.
    EXPECT_DEATH(ErrorReport::reportError("Error", "other line", "phdynamics/world.cpp", 36), "other line");
    EXPECT_DEATH(ErrorReport::reportError("Error", "other file", "phdynamics/body.cpp", 35), "other file");
    // Warnings do not consult the table.
    testing::internal::CaptureStderr();
    ErrorReport::reportWarning("Warning", "still shown", "world.cpp", 35);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "world.cpp:35: Warning : 'still shown'\n");
}

}  // namespace
