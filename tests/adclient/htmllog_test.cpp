/*
 * Checks the HTML log through the file it leaves on disk. The fixture opens client.html before
 * each test with the virtual clock on a fixed date, so whole lines, timestamps included, can be
 * compared as text. Messages go in through AdLog_Log, and Logged rereads the file after each step.
 * Tests that need another name or mode close the log first, because opening while one is open is
 * refused.
 */
#include "adclient/htmllog.h"

#include "client_fixture.h"

namespace {

class HtmlLogTest : public ClientTest {};

TEST_F(HtmlLogTest, LinesCarryTheLevelColourAndTheTimestamp) {
    AdvanceSeconds(3723.5);  // 01:02:03.500 on the virtual date
    EXPECT_EQ(AdLog_Log(4, "Zone Server->%s", "127.0.0.1"), 0u);
    EXPECT_EQ(AdLog_Log(7, "outside"), 0u);
    // Level 4 is written in red, while level 7 still gets its line, in grey.
    EXPECT_TRUE(Logged("<font color=\"#FF0000\">2006-01-01 01:02:03,500 Zone Server->127.0.0.1</font><br>\n"));
    EXPECT_TRUE(Logged("<font color=\"#808080\">2006-01-01 01:02:03,500 outside</font><br>\n"));
}

TEST_F(HtmlLogTest, TheHeaderNamesTheFileAndVersion) {
    const std::string text = LogText();
    // Searching backwards from position 0 can match only at the start, so this pins the header as
    // the file's very first bytes.
    EXPECT_EQ(text.rfind("<html><head><title>client.html</title>\n<body><br>\n<font face=\"courier new\">\n", 0), 0u);
    EXPECT_NE(text.find("<td width=\"30%%\">FileName</td>\n<td width=\"70%%\">client.html</td>"), std::string::npos);
    EXPECT_NE(text.find("AdClient Version</td>\n<td width=\"70%%\">2.6.6.0.2005Oct06.71</td>\n</tr>\n</table><br>\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Application"), std::string::npos);
    AdLog_Close();
    EXPECT_TRUE(Logged("</font>\n</body>\n</html>"));
}

TEST_F(HtmlLogTest, AMessageTooLongIsReplaced) {
    const std::string message(5000, 'x');
    EXPECT_EQ(AdLog_Log(2, "%s", message.c_str()), 0u);
    // The replacement keeps the level's colour. Milliseconds are not padded: zero is written as
    // ",0", not ",000".
    EXPECT_TRUE(Logged("<font color=\"#0000FF\">2006-01-01 00:00:00,0 ERROR: MESSAGE TOO LONG TO LOG</font>"));
    EXPECT_FALSE(Logged("xxxx"));
}

TEST_F(HtmlLogTest, DisabledLevelsWriteNothing) {
    EXPECT_EQ(AdLog_DisableLevel(3), 0u);
    // Level 3 can be disabled, but level 5 is refused with 1. Tear-down enables the levels again
    // for later tests.
    EXPECT_EQ(AdLog_DisableLevel(5), 1u);
    EXPECT_EQ(AdLog_Log(3, "hidden"), 0u);
    EXPECT_FALSE(Logged("hidden"));
    // A null format is an error even on a disabled level, whereas a suppressed message returns 0.
    EXPECT_EQ(AdLog_Log(3, nullptr), 1u);
}

TEST_F(HtmlLogTest, EscapingWritesEntities) {
    EXPECT_STREQ(AdLog_Escape("a <b> & \"c\"", 64), "a&nbsp;&lt;b&gt;&nbsp;&amp;&nbsp;&quot;c&quot;");
    // The second argument limits the source characters read, not the length of the result.
    EXPECT_STREQ(AdLog_Escape("POST http://x", 4), "POST");
    // A long text grows the buffer; entities that would not fit are left out.
    const std::string blanks(5000, ' ');
    const std::string escaped = AdLog_Escape(blanks.c_str(), 5000);
    // Each blank becomes the six characters of "&nbsp;", so a remainder would mean an entity was
    // cut in half. All 5000 would need 30000 characters, hence the upper bound below.
    EXPECT_EQ(escaped.size() % 6, 0u);
    EXPECT_LT(escaped.size(), 10000u);
    EXPECT_GT(escaped.size(), 9000u);
}

TEST_F(HtmlLogTest, NamesCanCarryTheTimeAndFilesBeAppended) {
    AdLog_Close();
    ASSERT_EQ(AdLog_Open("stamped", ADC_LOG_TIMESTAMP_NAME), 0u);
    AdLog_Close();
    int stamped = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
        const std::string name = entry.path().filename().string();
        // "stamped_YYYYMMDD_HHMM_.html"
        if (name.rfind("stamped_", 0) == 0 && name.size() == std::string("stamped_20060101_0000_.html").size()) ++stamped;
    }
    EXPECT_EQ(stamped, 1);
    ASSERT_EQ(AdLog_Open("client", ADC_LOG_APPEND), 0u);
    AdLog_Log(2, "appended");
    EXPECT_TRUE(Logged("FileName"));
    EXPECT_TRUE(Logged("appended"));
    EXPECT_EQ(AdLog_Open(std::string(300, 'n').c_str(), 0), 1u);  // already open
    AdLog_Close();
    EXPECT_EQ(AdLog_Open(std::string(300, 'n').c_str(), 0), 1u);  // a name that would be cut
}

TEST_F(HtmlLogTest, AClosedLogWritesNothing) {
    AdLog_Close();
    EXPECT_EQ(AdLog_Log(2, "late"), 1u);
    // Escaping depends on an open log too: with none it gives an empty string.
    EXPECT_STREQ(AdLog_Escape("a b", 3), "");
    EXPECT_FALSE(Logged("late"));
}

}  // namespace
