/*
 * Checks how MultiByteToWideChar converts bytes, counts characters and refuses bad calls.
 */
#include "os/win32/unicode.h"

#include <gtest/gtest.h>

#include "os/win32/errors.h"

namespace {

TEST(UnicodeTest, BytesBecomeTheirLatin1Characters) {
    WCHAR out[8];
    // A length of -1 reads up to the terminator and counts it: four characters and one make 5.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "Caf\xE9", -1, out, 8), 5);
    EXPECT_EQ(std::u16string(out), u"Caf\u00E9");
    // A count leaves the terminator out; capacity 0 asks for the size.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 2, out, 8), 2);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdefghij", -1, nullptr, 0), 11);
}

TEST(UnicodeTest, TooSmallOrBadCallsWriteNothing) {
    // Filled beforehand, so that a stray write by a failing call would show.
    WCHAR out[4] = {u'x', u'x', u'x', u'x'};
    // Needs five places with the terminator, one more than there are.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", -1, out, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(out[0], u'x');
    EXPECT_EQ(MultiByteToWideChar(65001, 0, "a", -1, out, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, out, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
