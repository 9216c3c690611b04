// Drawing the in-race menus: which items light up, how their sizes ease,
// and the sample game's mission screens as a player meets them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/process.h"
#include "engine/core/hash.h"
#include "engine/draw/font.h"
#include "game/frontend/gamestate.h"
#include "game/race/world/menuset.h"
#include "hud_fixture.h"
#include "tools/cfbc/compile.h"

namespace {

namespace fs = std::filesystem;

constexpr u32 kBackdrop = 0xFF5A8AB4u;

// The menus in the built game folder's data cache, drawn with the game's
// kart font (the menus' own) and text font.
class MenuSetDrawTest : public HudDrawTest {
protected:
    void SetUp() override {
        HudDrawTest::SetUp();
        context.titleFont = Font_Load("QZ_KartFont", "Karts");
        Game_SetFrameTime(0.1f);
    }
    void TearDown() override {
        MenuSet_Destroy(set);
        Font_Release(context.titleFont);
        HudDrawTest::TearDown();
    }
    std::vector<u32> Draw() {
        BeginFrame(kBackdrop);
        MenuSet_Render(set);
        return EndFrame();
    }
    void Show(const char* menu) {
        ASSERT_EQ(MenuSet_GoToByName(set, menu, 1), 1u) << menu;
        MenuSet_SetOpen(set, 1, 1);
    }
    MenuSet* set = nullptr;
};

// Three items whose texts grow from 1 to 2 when lit (in 0.5 s, back in
// 0.25 s): A and B selectable, B lit also while A has the focus, C never
// lit; A's image grows from 10 x 10 to 30 x 20 in 1 s.
constexpr const char* kEasing = R"(MenuData
    Main
        {A}
            MenuItem = TRUE
            TextPosition = 100,100
            TextSelScale = 2
            TextScaleToSelTime = 0.5
            TextScaleFromSelTime = 0.25
            ImageColour = 255,0,0,255
            ImagePosition = 20,20
            ImageSize = 10,10
            ImageSelSize = 30,20
            ImageSizeTimeToChangeToSel = 1,1
            ImageSizeTimeToChangeFromSel = 0.5,0.5
        {B}
            MenuItem = TRUE
            linkToMenuItemSel0 = {A}
            TextPosition = 100,200
            TextSelScale = 2
            TextScaleToSelTime = 0.5
            TextScaleFromSelTime = 0.25
        {C}
            TextPosition = 100,300
            TextSelScale = 2
            TextScaleToSelTime = 0.5
            TextScaleFromSelTime = 0.25
)";

// A text in the secondary font shimmers: it takes the text fonts in turn,
// the next one every tenth of a second of the game's time.
TEST_F(MenuSetDrawTest, TheSecondaryFontChangesEveryTenthOfASecond) {
    const fs::path game = fs::current_path();
    const fs::path folder = fs::temp_directory_path() / ("menuset_font_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::current_path(folder);
    std::ofstream("shimmer.cfg") << "MenuData\n    Main\n        {Line}\n            TextPosition = 100,100\n"
                                    "            TextFontName = SECONDARY\n            TextLocalName = LS_TITLE\n";
    std::string error;
    const bool compiled = Cfbc_Compile("shimmer.cfg", "Menus\\Shimmer.cfg", ".", &error);
    if (compiled) set = MenuSet_Load("Menus\\Shimmer.cfg");
    fs::current_path(game);
    fs::remove_all(folder);
    ASSERT_TRUE(compiled) << error;
    ASSERT_NE(set, nullptr);
    context.textFonts[1] = Font_Load("PC_Font02", "PC");
    context.textFonts[2] = Font_Load("PC_Font03", "PC");
    ASSERT_NE(context.textFonts[1], nullptr);
    ASSERT_NE(context.textFonts[2], nullptr);
    Show("Main");
    const MenuTextProps* text = set->menus[0].items[0].text;
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->flags & MENUTEXT_SECONDARY_FONT);
    Process_Init();
    Process_Update(0.05f);  // half way through each tenth from here
    for (u32 tenth = 0; tenth < 6; ++tenth) {
        Draw();
        EXPECT_EQ(text->font, context.textFonts[tenth & 3]) << "tenth " << tenth;
        Process_Update(0.1f);
    }
    Process_Init();  // the game's time back to 0: later tests draw at its start
    MenuSet_Destroy(set);
    set = nullptr;
    Font_Release(context.textFonts[1]);
    Font_Release(context.textFonts[2]);
    context.textFonts[1] = context.textFonts[2] = nullptr;
}

TEST_F(MenuSetDrawTest, FocusAndSelectionLinksLightItemsThatEaseAtTheirRates) {
    // Compiled and loaded in a folder of its own, not into the game folder.
    const fs::path game = fs::current_path();
    const fs::path folder = fs::temp_directory_path() / ("menuset_draw_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::current_path(folder);
    std::ofstream("easing.cfg") << kEasing;
    std::string error;
    const bool compiled = Cfbc_Compile("easing.cfg", "Menus\\Easing.cfg", ".", &error);
    if (compiled) set = MenuSet_Load("Menus\\Easing.cfg");
    fs::current_path(game);
    fs::remove_all(folder);
    ASSERT_TRUE(compiled) << error;
    ASSERT_NE(set, nullptr);
    Show("Main");
    struct Step {
        i32 focus;
        u32 frames;  // of 0.1 s
        f32 a, b, c;  // text scales after them
        f32 imageWidth, imageHeight;
    } steps[] = {
        {0, 1, 1.2f, 1.2f, 1.0f, 12.0f, 11.0f},   // A lit, and B through its link; 2 a second
        {0, 9, 2.0f, 2.0f, 1.0f, 30.0f, 20.0f},   // stop at the lit size, never past it
        {1, 1, 1.6f, 2.0f, 1.0f, 26.0f, 18.0f},   // B's focus does not light A: A shrinks at 4 a second
        {1, 5, 1.0f, 2.0f, 1.0f, 10.0f, 10.0f},   // and stops at its own size
        {-1, 1, 1.0f, 1.6f, 1.0f, 10.0f, 10.0f},  // no focus: nothing lit
    };
    const Menu* menu = MenuSet_GetCurrent(set);
    for (const Step& step : steps) {
        MenuSet_GetCurrent(set)->focus = step.focus;
        for (u32 i = 0; i < step.frames; ++i) Draw();
        const std::string at = "focus " + std::to_string(step.focus) + ", " + std::to_string(step.frames) + " frames";
        EXPECT_NEAR(menu->items[0].text->currentScale, step.a, 1e-4f) << at;
        EXPECT_NEAR(menu->items[1].text->currentScale, step.b, 1e-4f) << at;
        EXPECT_NEAR(menu->items[2].text->currentScale, step.c, 1e-4f) << at;
        EXPECT_NEAR(menu->items[0].image->currentSize[0], step.imageWidth, 1e-4f) << at;
        EXPECT_NEAR(menu->items[0].image->currentSize[1], step.imageHeight, 1e-4f) << at;
    }
    // A closed set draws nothing and leaves its items as they are.
    MenuSet_SetOpen(set, 0, 1);
    MenuSet_GetCurrent(set)->focus = 0;
    Draw();
    EXPECT_NEAR(menu->items[0].text->currentScale, 1.0f, 1e-4f);
}

// The sample game's mission screens over a sky-blue backdrop, each as it
// first shows (the lit item already at its full size).
class MissionScreenDrawTest : public MenuSetDrawTest {
protected:
    void SetUp() override {
        MenuSetDrawTest::SetUp();
        set = MenuSet_Load("Menus\\MissionScreens.cfg");
        ASSERT_NE(set, nullptr);
    }
    std::vector<u32> Settled() {
        for (int i = 0; i < 5; ++i) Draw();
        return Draw();
    }
};

// A passenger boards: a lower panel; "To the station, please!" in gold
// inside its rim, under it in small white "Stop at his taxi stop in time";
// Continue in yellow.
TEST_F(MissionScreenDrawTest, TheFareAsked) {
    Show("GentFare");
    EXPECT_TRUE(MatchesGoldenImage("mission_fare", Settled()));
}

// The fare delivered: the deep blue panel with its gold rim; "Delivered!"
// in gold inside it at the top; Fare, Tip and Damage in white on the left
// with $25.00, $18.00 and $-5.00 on the right ("@" is the font's money
// sign); the total $38.00 in green in the middle; Continue in yellow below.
TEST_F(MissionScreenDrawTest, TheFareSums) {
    Show("Success");
    MenuSet_SetItemText(set, "Success", "fare", "@25.00");
    MenuSet_SetItemText(set, "Success", "tip", "@18.00");
    MenuSet_SetItemText(set, "Success", "damage", "@-5.00");
    MenuSet_SetItemText(set, "Success", "total", "@38.00");
    EXPECT_TRUE(MatchesGoldenImage("mission_success", Settled()));
}

// The fare lost: the same panel with "Fare lost!" in red, the fare and tip
// $0.00, the damage and the total $-2.50.
TEST_F(MissionScreenDrawTest, TheFareLost) {
    Show("Failure");
    for (const char* item : {"fare", "tip"}) MenuSet_SetItemText(set, "Failure", item, "@0.00");
    for (const char* item : {"damage", "total"}) MenuSet_SetItemText(set, "Failure", item, "@-2.50");
    EXPECT_TRUE(MatchesGoldenImage("mission_failure", Settled()));
}

// The time game's end: "Time is up!" in gold inside the panel's rim,
// $112.50 large in white under it; "Race again" lit in yellow and larger,
// "Quit to menu" in dim olive.
TEST_F(MissionScreenDrawTest, TheTimeIsUp) {
    Show("TotalTimeZero");
    MenuSet_SetItemText(set, "TotalTimeZero", "moneyEarned", "@112.50");
    EXPECT_TRUE(MatchesGoldenImage("mission_time_up", Settled()));
}

// The perfect day's end: "The perfect day is over" in red, inside the
// panel's rim on both sides; "Fares delivered" in white and a large 3 under
// it; the two choices as on the time game's end.
TEST_F(MissionScreenDrawTest, ThePerfectDayIsOver) {
    Show("PerfectDayFailure");
    MenuSet_SetItemText(set, "PerfectDayFailure", "missionsCompleted", "3");
    EXPECT_TRUE(MatchesGoldenImage("mission_perfect_day", Settled()));
}

// A dirty cab refused: a lower panel; "This cab is too dirty!" in gold
// inside its rim, "Find a car wash first" smaller in white; Continue in
// yellow.
TEST_F(MissionScreenDrawTest, TheDirtyCab) {
    Show("cabTooDirty");
    EXPECT_TRUE(MatchesGoldenImage("mission_dirty_cab", Settled()));
}

}  // namespace
