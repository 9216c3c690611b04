/*
 * Tests the translated text tables, from loading files under Data to looking up lines by key or
 * hash and substituting tokens. Loading reads "KEY=value" lines in order, and a token line affects
 * the lines after it. Repeated keys are kept as separate entries chosen by index. The tables, the
 * tokens and the language outlive a single call, so the fixture sets them up and clears them
 * around each test.
 */
#include "engine/core/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/language.h"
#include "gamefolder_fixture.h"

namespace {

// Returned for an unknown key, an index past the last entry or an empty value, and cut to fit a
// small buffer.
const char* kMissing = "!!!TRANSLATION MISSING!!!";

class TextTables : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        Text_Init();
    }
    void TearDown() override {
        Text_Shutdown();
        // The language setting outlives the tables, so it goes back to 0 or a later test would
        // load the wrong files.
        App_SetLanguage(0);
        GameFolderTest::TearDown();
    }

    // The key must not be null, since Text_Get then returns null, which std::string cannot take.
    // The text is copied out before the local buffer goes away.
    static std::string Get(const char* key, u32 index) {
        char out[TEXT_LINE_CAPACITY];
        return Text_Get(key, index, out, sizeof(out));
    }
};

TEST_F(TextTables, LoadsTheSampleTableWithTokensSubstituted) {
    std::filesystem::create_directory("Data");
    std::filesystem::copy(ORX_SOURCE_DIR "/data/language", "Data/language", std::filesystem::copy_options::recursive);
    // Has to come before the load, because tokens are replaced while the lines are read.
    Text_SetToken("<ACTION1>", "Space");
    ASSERT_EQ(Text_Load("language", 1), 1u);
    struct Case {
        const char* key;
        u32 index;
        const char* text;
    };
    // The index picks among lines sharing a key: LS_HELLO has two, so index 2 is missing. Keys
    // match without regard to case or blanks.
    const Case cases[] = {
        {"LS_PRESS_START", 0, "Press Enter"},
        {"LS_FIRE", 0, "Fire with Space"},
        {"LS_HELLO", 0, "Hi"},
        {"LS_HELLO", 1, "Hey"},
        {"LS_HELLO", 2, kMissing},
        {"ls_hello", 1, "Hey"},
        {"LS_ HELLO", 0, "Hi"},
        {"LS_CardNamePC", 0, "Hard Disk"},
        {"LS_PLATFORM", 0, "PC"},
        {"LS_UNKNOWN", 0, kMissing},
        {"", 0, kMissing},
    };
    for (const Case& c : cases) EXPECT_EQ(Get(c.key, c.index), c.text) << c.key << " " << c.index;
    EXPECT_EQ(Text_CountByHash(Text_HashId("LS_HELLO")), 2u);
    EXPECT_EQ(Text_HashId(nullptr), 0u);
    char out[TEXT_LINE_CAPACITY];
    EXPECT_STREQ(Text_GetByHash(Text_HashId("LS_HELLO"), 0, out, sizeof(out)), "Hi");
    // Hash 0, which a null id gives, finds no entry.
    EXPECT_STREQ(Text_GetByHash(0, 0, out, sizeof(out)), kMissing);
}

TEST_F(TextTables, FollowsTheLineRules) {
    MakeFile("Data/Texts/english.txt",
             "no equals sign\n"
             "=no key\n"
             "LS_EMPTY=\n"
             "LS_EQUALS=a=b\n"
             "LS_EARLY=Use <GAME> and <USE>\n"
             " <GAME>=Pad\n"
             "<USE>=Fire\n"
             "LS_LATE=Use <GAME> and <USE> but not <use>\n"
             "<USE>=Jump\n"
             "LS_AFTER=<USE>\n"
             "   \n");
    ASSERT_EQ(Text_Load("Texts", 0), 1u);
    EXPECT_EQ(Get("LS_EMPTY", 0), kMissing);
    // The first equals sign ends the key; later ones belong to the value.
    EXPECT_EQ(Get("LS_EQUALS", 0), "a=b");
    EXPECT_EQ(Get("LS_EARLY", 0), "Use <GAME> and <USE>");  // tokens defined later change nothing
    // The token " <GAME>" has the blank; the match is exact and keeps case.
    EXPECT_EQ(Get("LS_LATE", 0), "UsePad and Fire but not <use>");
    // Redefining <USE> leaves lines already loaded as they were: LS_LATE keeps Fire, while this
    // later line gets Jump.
    EXPECT_EQ(Get("LS_AFTER", 0), "Jump");
    char out[8];
    // Without its leading blank, <GAME> is not a defined token and passes through unchanged.
    Text_ApplyTokens(out, sizeof(out), "<GAME>");
    EXPECT_STREQ(out, "<GAME>");
}

TEST_F(TextTables, ReadsThePlatformFileThenTheLanguageFile) {
    struct Case {
        u32 language;
        u32 forceEnglish;
        const char* name;
    };
    // Languages 0 and 1 both read the English files, and the force flag overrides French in {3,
    // 1}.
    const Case cases[] = {{0, 0, "english"}, {2, 0, "german"},  {3, 0, "french"}, {4, 0, "spanish"},
                          {5, 0, "italian"}, {3, 1, "english"}, {1, 0, "english"}};
    for (const Case& c : cases) {
        MakeFile(std::string("Data/Lang/PC/") + c.name + "_PC.txt", std::string("LS_NAME=") + c.name + " PC\n");
        MakeFile(std::string("Data/Lang/") + c.name + ".txt", std::string("LS_NAME=") + c.name + "\n");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty tables, so indexes 0 and 1 can come from this load alone and
        // prove which file was read first.
        Text_Shutdown();
        Text_Init();
        App_SetLanguage(c.language);
        ASSERT_EQ(Text_Load("Lang", c.forceEnglish), 1u);
        EXPECT_EQ(Get("LS_NAME", 0), std::string(c.name) + " PC");
        EXPECT_EQ(Get("LS_NAME", 1), c.name);
    }
    EXPECT_EQ(Text_Load("Nowhere", 0), 0u);
}

TEST_F(TextTables, CutsLongLinesAndExpansionsAtTheBufferEnd) {
    // A line beyond the line buffer keeps its first part; the rest is not a line of its own.
    MakeFile("Data/Long/english.txt",
             "LS_LONG=" + std::string(1100, 'x') + "=LS_TAIL=tail\n<T>=" + std::string(600, 'v') + "\n");
    ASSERT_EQ(Text_Load("Long", 0), 1u);
    // The buffer loses one byte to the terminator and 8 to "LS_LONG=", which leaves the rest for
    // the value.
    EXPECT_EQ(Get("LS_LONG", 0), std::string(TEXT_LINE_CAPACITY - 1 - 8, 'x'));
    EXPECT_EQ(Get("LS_TAIL", 0), kMissing);

    char out[TEXT_LINE_CAPACITY];
    Text_ApplyTokens(out, sizeof(out), "a<T>b<T>c<T>d");
    // "a", the 600 characters of the first token and "b" take 602 places; the second expansion
    // fills what remains before the terminator.
    EXPECT_EQ(std::string(out), "a" + std::string(600, 'v') + "b" + std::string(TEXT_LINE_CAPACITY - 1 - 602, 'v'));
    char small[6];
    Text_ApplyTokens(small, sizeof(small), "ab<T>");
    EXPECT_STREQ(small, "abvvv");
}

TEST_F(TextTables, LeavesOutputsAloneWithoutAKeyOrBuffer) {
    char out[8] = "keep";
    EXPECT_EQ(Text_Get(nullptr, 0, out, sizeof(out)), nullptr);
    EXPECT_STREQ(out, "keep");
    EXPECT_EQ(Text_GetByHash(Text_HashId("LS_X"), 0, nullptr, 8), nullptr);
    // Eight bytes hold seven characters of the marker and the terminator.
    EXPECT_STREQ(Text_GetByHash(Text_HashId("LS_X"), 0, out, sizeof(out)), "!!!TRAN");
    Text_SetToken(nullptr, "x");
    // A token set with a null text is not defined, so <X> stays as written below.
    Text_SetToken("<X>", nullptr);
    Text_ApplyTokens(out, sizeof(out), "<X>");
    EXPECT_STREQ(out, "<X>");
}

}  // namespace
