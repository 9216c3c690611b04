/*
 * Compiles small configuration files into a temporary game folder, lets FrontEnd_Enter load them
 * and checks the screens, items and player names it leaves in the context. Good values, unknown
 * names and left-out keys are mixed in one file, so one load shows both the parsing and the
 * defaults.
 */
#include <gtest/gtest.h>

#include "datafolder_fixture.h"
#include "engine/core/text.h"
#include "engine/draw/image.h"
#include "game/frontend/frontend.h"

namespace {

class FrontEndConfigTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        Image_Init(640, 480);
    }
    // Undoes the set-up in reverse: the front end exits while the images, the file system and the
    // context still exist.
    void TearDown() override {
        FrontEnd_Exit(nullptr);
        Image_Shutdown();
        DataFolderTest::TearDown();
    }
};

// Player0 and Player5 are packed into entries 0 and 1, whatever the gap in their numbers. The blue
// of 51 becomes 51 / 255 = 0.2. UserData2 fills slot 2 alone, leaving slot 0 null. In Item2 the
// unknown link gives -1, the unknown sound 0 and the absent ReturnValue -1. Screen 5 has no
// section, so its id stays -1.
TEST_F(FrontEndConfigTest, ScreensItemsAndEntriesComeFromTheFiles) {
    Config("FrontEnd/PlayerNames.cfg", "PlayerNames\n    Player0 = Ann\n    Player5 = Bo\n");
    Config("FrontEnd/FrontEnd.cfg",
           "Settings\n    StarPos = 10,20\n"
           "FrontEnd_Main\n"
           "    NoScene = TRUE\n    Horizontal = FALSE\n    StaticText = TRUE\n    TitleScale = 2\n"
           "    BackColour = 255:0:51\n    Overrides = TRUE\n"
           "    Item0\n        Style = Fade|BobHi|Ignore\n        Text = LS_A\n"
           "    Item1\n        Link = FrontEnd_Credits\n        ReturnValue = 4\n        Sound = FrontEnd_Sound_Back\n"
           "        UserData2 = hello\n"
           "    Item2\n        Link = NoSuchScreen\n        Sound = NoSuchSound\n        Pos = 5,6\n");
    FrontEnd_Enter(nullptr);
    EXPECT_EQ(Context().entryCount, 2u);
    EXPECT_STREQ(Context().entries[1], "Bo");
    EXPECT_EQ(Context().starPos[1], 20.0f);
    EXPECT_EQ(Context().currentScreen, SCREEN_TITLE);  // the first run starts at the title

    const FrontEndScreen& main = Context().screens[SCREEN_MAIN];
    EXPECT_EQ(main.id, SCREEN_MAIN);
    EXPECT_EQ(main.noScene, 1u);
    EXPECT_EQ(main.horizontal, 0u);
    EXPECT_EQ(main.staticText, 1u);
    EXPECT_EQ(main.isStatic, 0u);  // "StaticText" is not "Static"
    EXPECT_EQ(main.override, 1u);  // "Overrides" is read on its first eight letters
    EXPECT_EQ(main.titleScale, 2.0f);
    EXPECT_FLOAT_EQ(main.backColour[2], 0.2f);
    ASSERT_EQ(main.itemCount, 3);
    EXPECT_EQ(main.items[0].style, (1u << ITEMSTYLE_FADE) | (1u << ITEMSTYLE_BOBHI) | (1u << ITEMSTYLE_IGNORE));
    EXPECT_EQ(main.items[0].text, Text_HashId("LS_A"));
    EXPECT_EQ(main.items[1].link, SCREEN_CREDITS);
    EXPECT_EQ(main.items[1].returnValue, 4);
    EXPECT_EQ(main.items[1].sound, FESOUND_BACK);
    EXPECT_STREQ(main.items[1].userData[2], "hello");
    EXPECT_EQ(main.items[1].userData[0], nullptr);
    EXPECT_EQ(main.items[2].link, -1);
    EXPECT_EQ(main.items[2].sound, 0);
    EXPECT_EQ(main.items[2].returnValue, -1);
    EXPECT_EQ(main.items[2].pos[1], 6.0f);
    EXPECT_EQ(Context().screens[5].id, -1);
}

}  // namespace
