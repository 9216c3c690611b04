/*
 * Exercises the front end's name matching, screen changes, item navigation, history and typed
 * cheats. The name tests call the parsers directly. The others load a key script, step the front
 * end with Frame and read the screens and game state it leaves in the shared context. A scripted
 * key takes effect in the Frame call of its number counted from zero, so a press at frame 1 shows
 * after the second call. At the default step, 20 frames make a second.
 */
#include "game/frontend/frontend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace {

// Matching ignores case, and most keys accept extra letters after their prefix. NoScene has to
// match as a whole word, so "NoSceneX" gives -1. "StaticText" must be told from its own prefix
// "Static", and "Info" is too short for InfoText.
TEST(FrontEndNames, ScreenKeysMatchByTheirPrefixes) {
    const struct {
        const char* key;
        i32 match;
    } cases[] = {
        {"InfoText", SCREENKEY_INFOTEXT},       {"infotextX", SCREENKEY_INFOTEXT},
        {"TitlePosition", SCREENKEY_TITLEPOS},  {"TitleUseXPosition", SCREENKEY_TITLEUSEXPOS},
        {"TitleTextBig", SCREENKEY_TITLETEXT},  {"StaticText", SCREENKEY_STATICTEXT},
        {"Static", SCREENKEY_STATIC},           {"StaticX", SCREENKEY_STATIC},
        {"Indexed", SCREENKEY_INDEXEDTEXT},     {"NoScene", SCREENKEY_NOSCENE},
        {"NoSceneX", -1},                       {"noscene", SCREENKEY_NOSCENE},
        {"Scenery", SCREENKEY_SCENE},           {"Override", SCREENKEY_OVERRIDE},
        {"BackColour", SCREENKEY_BACKCOLOUR},   {"Item0", -1},
        {"Info", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(FrontEnd_MatchScreenKey(c.key), c.match) << c.key;
}

TEST(FrontEndNames, StylesLinksAndSounds) {
    // Each style name sets one bit: Fade is bit 0, BobHi bit 3 and Ignore bit 8. An unknown name
    // adds nothing and leaves the bits of its neighbours standing.
    EXPECT_EQ(FrontEnd_ParseStyles("Fade|BobHi|Ignore"), (1u << 0) | (1u << 3) | (1u << 8));
    EXPECT_EQ(FrontEnd_ParseStyles("textcentre|Unknown"), 1u << 11);
    // An overlong word and a null pointer both have to give no styles.
    EXPECT_EQ(FrontEnd_ParseStyles(std::string(60, 'F').c_str()), 0u);
    EXPECT_EQ(FrontEnd_ParseStyles(nullptr), 0u);
    EXPECT_EQ(FrontEnd_FindScreen("frontend_main"), 3);
    EXPECT_EQ(FrontEnd_FindScreen("FrontEnd_Podium"), 37);
    EXPECT_EQ(FrontEnd_FindScreen("FrontEnd_Nowhere"), -1);
    EXPECT_EQ(FrontEnd_FindSound("FrontEnd_Sound_Back"), 6);
    EXPECT_EQ(FrontEnd_FindSound(""), -1);
}

// FrontEnd_ChangeScreen only records the request; the current screen changes in the update that
// follows.
TEST_F(FrontEndTest, AChangeWithoutFadesHappensOnTheNextUpdate) {
    Keys("");
    FrontEnd_ChangeScreen(SCREEN_CREDITS, 1);
    EXPECT_EQ(Context().currentScreen, SCREEN_MAIN);
    Frame();
    EXPECT_EQ(Context().currentScreen, SCREEN_CREDITS);
    EXPECT_EQ(Screen(SCREEN_CREDITS).result, -1);
}

// Each 0.05 s frame moves the fade by 0.2. Six frames reach 1.2, the seventh would make 1.4 and is
// held at 1.25, and four frames after the switch the new screen is down to 0.45.
TEST_F(FrontEndTest, FadesOutThenLeavesThenFadesIn) {
    Keys("");
    Screen(SCREEN_MAIN).fadeEntry = 1;
    FrontEnd_ChangeScreen(5, 1);
    std::vector<i32> current;
    std::vector<f32> fade;
    for (int i = 0; i < 12; ++i) {
        Frame(0.05f);
        current.push_back(Context().currentScreen);
        fade.push_back(Screen(Context().currentScreen).fade);
    }
    // 1.25 at 4 a second takes 0.3125 s: the seventh update reaches it and
    // the eighth switches; the new screen fades in from 1.25.
    EXPECT_EQ(current, (std::vector<i32>{3, 3, 3, 3, 3, 3, 3, 5, 5, 5, 5, 5}));
    EXPECT_FLOAT_EQ(fade[5], 1.2f);
    EXPECT_FLOAT_EQ(fade[6], 1.25f);
    EXPECT_FLOAT_EQ(fade[7], 1.25f);
    EXPECT_FLOAT_EQ(fade[11], 0.45f);
}

// DOWN at frame 1 moves from item 1 over the ignored item 2 to item 3, and DOWN at frame 3 stays
// there because the list does not wrap. UP at frame 5 returns to item 1; the later UPs find only
// the ignored item 0 and stay.
TEST_F(FrontEndTest, NavigationSkipsIgnoredItemsAndRefusesLockedOnes) {
    Keys("1 keyboard DOWN 1\n2 keyboard DOWN 0\n3 keyboard DOWN 1\n4 keyboard DOWN 0\n"
         "5 keyboard UP 1\n6 keyboard UP 0\n7 keyboard UP 1\n8 keyboard UP 0\n9 keyboard UP 1\n10 keyboard UP 0\n"
         "11 keyboard RETURN 1\n12 keyboard RETURN 0\n");
    std::vector<FrontEndItem> items = {Item(1u << ITEMSTYLE_IGNORE), Item(0, 5), Item(1u << ITEMSTYLE_IGNORE),
                                       Item(0, 7)};
    items[1].locked = 1;
    Items(SCREEN_MAIN, items);
    FrontEnd_ChangeScreen(SCREEN_MAIN, 0);
    EXPECT_EQ(Screen(SCREEN_MAIN).focus, 1);  // the first item is ignored
    std::vector<i32> focus;
    for (int i = 0; i < 12; ++i) {
        Frame();
        focus.push_back(Screen(SCREEN_MAIN).focus);
    }
    EXPECT_EQ(focus, (std::vector<i32>{1, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Context().nextScreen, SCREEN_MAIN);  // Accept on the locked item follows no link
}

// No update runs here, so the test sets currentScreen by hand before each change.
// FrontEnd_ChangeScreen returns the history slot it used, 0 and then 1, and FrontEnd_Back takes
// the newest entry first.
TEST_F(FrontEndTest, HistoryGoesBackInOrderAndAFullOneKeepsWorking) {
    Context().currentScreen = SCREEN_MAIN;
    EXPECT_EQ(FrontEnd_ChangeScreen(5, 1), 0u);
    Context().currentScreen = 5;
    EXPECT_EQ(FrontEnd_ChangeScreen(17, 1), 1u);
    Context().currentScreen = 17;
    FrontEnd_Back();
    EXPECT_EQ(Context().nextScreen, 5);
    Context().currentScreen = 5;
    FrontEnd_Back();
    EXPECT_EQ(Context().nextScreen, SCREEN_MAIN);
    Context().nextScreen = 9;
    FrontEnd_Back();  // empty: nothing happens
    EXPECT_EQ(Context().nextScreen, 9);

    // The return value climbs with each filled slot and equals FRONTEND_HISTORY once none is free.
    // Planting 19 in the last slot shows that going back from a full history reads that slot and
    // resets it to -1.
    for (u32 k = 0; k < FRONTEND_HISTORY; ++k) EXPECT_EQ(FrontEnd_ChangeScreen(4, 1), k);
    EXPECT_EQ(FrontEnd_ChangeScreen(4, 1), FRONTEND_HISTORY);
    Context().history[FRONTEND_HISTORY - 1] = 19;
    FrontEnd_Back();
    EXPECT_EQ(Context().nextScreen, 19);
    EXPECT_EQ(Context().history[FRONTEND_HISTORY - 1], -1);
}

TEST_F(FrontEndTest, BackIsRefusedOnTitleMainAndQuit) {
    Keys("1 keyboard BACK 1\n2 keyboard BACK 0\n");
    // The history gets an entry so that going back would have somewhere to go; nextScreen staying
    // on the main screen then shows the refusal.
    Context().history[0] = SCREEN_TITLE;
    Context().history[1] = -1;
    Frame();
    Frame();
    EXPECT_EQ(Context().nextScreen, SCREEN_MAIN);
}

TEST_F(FrontEndTest, CheatLettersNeedLessThanASecondBetweenThem) {
    Context().currentScreen = Context().nextScreen = SCREEN_CREDITS;
    GameState_Clear();
    // BADULR BADULR with a pause of 1.5 s after the sixth letter, then again without it.
    const char* keys[] = {"RSHIFT", "RETURN", "DOWN", "UP", "LEFT", "RIGHT"};
    std::string script;
    u32 frame = 1;
    // A press takes two frames, down and up, so six letters fill twelve frames.
    auto press = [&](const char* key) {
        script += std::to_string(frame) + " keyboard " + key + " 1\n";
        script += std::to_string(frame + 1) + " keyboard " + key + " 0\n";
        frame += 2;
    };
    for (const char* key : keys) press(key);
    frame += 30;
    for (const char* key : keys) press(key);
    // The first frame of the third group. The groups start at frames 1, 43, 55 and 67, so the
    // first 55 updates cover just the first two, and the long gap lies between frames 11 and 43.
    const u32 second = frame;
    for (const char* key : keys) press(key);
    for (const char* key : keys) press(key);
    Keys(script);
    for (u32 f = 0; f < second; ++f) Frame();
    EXPECT_EQ(Progress_GetStars(), 0u);
    EXPECT_EQ(std::string(FrontEnd_GetCheatBuffer()), "      BADULR");  // the pause reset the buffer
    // The third group follows the second without a pause and completes BADULRBADULR, which gives
    // the 1000 stars.
    for (u32 f = second; f < frame + 1; ++f) Frame();
    EXPECT_EQ(Progress_GetStars(), 1000u);
}

// Every cheat typed on the credits screen with the keys of the menus
// (arrows, Enter for A, right Shift for B) takes effect with its last letter.
TEST_F(FrontEndTest, EveryCheatIsTypedWithTheMenuKeys) {
    // The checks capture nothing, so that they convert to plain function pointers; this is why
    // they reach the context through Game_GetContext.
    const struct {
        const char* sequence;
        bool (*done)();
    } cases[] = {
        {"BADULRBADULR", [] { return Progress_GetStars() == 1000u; }},
        {"RLRLDUDUAABB", [] { return Progress_GetStars() == GAME_MAX_STARS; }},
        {"DDUULLRRBBAA", [] { return Progress_GetStars() == GAME_MAX_STARS; }},
        {"ABBAUDDULRRL", [] { return Game_GetContext()->infoOverride[0] != 0; }},
        {"LRLRABBAUDUD", [] { return Cheat_GetControlSwitch() == 1u; }},
    };
    // One sequence after the other, 40 frames apart: each starts 2 s after
    // the last, on an empty buffer.
    constexpr int kApart = 40;
    std::string script;
    for (u32 i = 0; i < std::size(cases); ++i) {
        std::vector<std::string> keys;
        for (const char* letter = cases[i].sequence; *letter; ++letter)
            keys.push_back(*letter == 'U'   ? "UP"
                           : *letter == 'D' ? "DOWN"
                           : *letter == 'L' ? "LEFT"
                           : *letter == 'R' ? "RIGHT"
                           : *letter == 'A' ? "RETURN"
                                            : "RSHIFT");
        script += Presses(keys, static_cast<int>(i + 1) * kApart);
    }
    Keys(script);
    Context().currentScreen = Context().nextScreen = SCREEN_CREDITS;
    // Counts on across the cases, because all sequences share one script whose frame numbers keep
    // rising.
    int frames = 0;
    for (u32 i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.sequence);
        // Two cheats give the same GAME_MAX_STARS, so without this reset the second would already
        // count as done before its last letter. The info override lives in the context and is
        // cleared separately.
        GameState_Clear();
        Context().infoOverride[0] = 0;
        // Up to the eleventh letter, then past the twelfth.
        const int first = static_cast<int>(i + 1) * kApart;
        for (; frames < first + 20; ++frames) Frame();
        EXPECT_FALSE(c.done()) << "before the last letter";
        for (; frames < first + 24; ++frames) Frame();
        EXPECT_TRUE(c.done());
    }
}

}  // namespace
