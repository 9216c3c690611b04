#include "game/race/world/menuset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/hash.h"
#include "engine/objects/callback.h"
#include "level_fixture.h"
#include "scripted_keys.h"
#include "tools/cfbc/compile.h"

namespace {

// What the named callbacks saw: "<callback> <menu index>" in order.
std::vector<std::string> gCalls;
MenuSet* gSet = nullptr;

std::string Called(const char* what, Menu* menu, MenuSet* set) {
    return std::string(what) + " " + std::to_string(menu - set->menus);
}
void OnInit(Menu* menu, MenuSet* set, u32) { gCalls.push_back(Called("init", menu, set)); }
void OnEnter(Menu* menu, MenuSet* set, u32) { gCalls.push_back(Called("enter", menu, set)); }
void OnExit(Menu* menu, MenuSet* set, u32) { gCalls.push_back(Called("exit", menu, set)); }
void OnShutdown(Menu* menu, MenuSet* set, u32) { gCalls.push_back(Called("shutdown", menu, set)); }

// A main menu with a selection and two links into an options menu, whose
// volume item lights the back item too.
constexpr const char* kMenus = R"(MenuData
    Main
        initialiseCallback = MenuTest_Init
        enterCallback = MenuTest_Enter
        exitCallback = MenuTest_Exit
        shutdownCallback = MenuTest_Shutdown
        closeDownMenuOnPauseAction = TRUE
        {Title}
            TextPosition = 320,100
            TextLocalName = LS_TITLE
        {Play}
            MenuItem = TRUE
            MenuSelection = play
            TextPosition = 320,200
        {Options}
            MenuItem = TRUE
            MenuItemInitSelected = TRUE
            MenuLink = Options
        {Peek}
            MenuItem = TRUE
            MenuLink = Options
            MenuLinkAddToHistory = FALSE
        {Nowhere}
            MenuItem = TRUE
            MenuLink = Missing
    Options
        enterCallback = MenuTest_Enter
        {Volume}
            MenuItem = TRUE
            linkToMenuItemSel0 = {Back}
            FPVal1 = 0.5
            ImageColour = 255,0,0,255
            ImageSize = 10,10
            ImageSelSize = 20,10
        {Back}
            MenuItem = TRUE
            MenuItemBackup = TRUE
            TextPosition = 100,100
            TextScale = 1.0
            TextSelScale = 2.0
            TextScaleToSelTime = 0.001
        {Note}
            TextPosition = 100,300
)";

class MenuSetTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        Callback_Init();
        Callback_Register<MenuCallback>("MenuTest_Init", OnInit);
        Callback_Register<MenuCallback>("MenuTest_Enter", OnEnter);
        Callback_Register<MenuCallback>("MenuTest_Exit", OnExit);
        Callback_Register<MenuCallback>("MenuTest_Shutdown", OnShutdown);
        MakeFile("menus.cfg", kMenus);
        std::string error;
        ASSERT_TRUE(Cfbc_Compile("menus.cfg", "Menus\\Test.cfg", ".", &error)) << error;
        gCalls.clear();
    }
    void TearDown() override {
        MenuSet_Destroy(gSet);
        gSet = nullptr;
        keys.reset();
        Callback_Shutdown();
        LevelTest::TearDown();
    }
    void Load(const std::string& script) {
        keys = std::make_unique<ScriptedKeys>(script);
        gSet = MenuSet_Load("Menus\\Test.cfg");
        ASSERT_NE(gSet, nullptr);
        ASSERT_EQ(gSet->menuCount, 2u);
    }
    // One frame; the set's answer.
    static u32 Frame() {
        Input_UpdateDevices(0.05f);
        return MenuSet_Update(gSet);
    }
    static u32 Hash(const char* name) { return Hash_String(name, 1, 1); }
    static const MenuItem& Item(u32 menu, u32 item) { return gSet->menus[menu].items[item]; }

    std::unique_ptr<ScriptedKeys> keys;
};

TEST_F(MenuSetTest, ItemsAreReadWithTheirFlagsAndProperties) {
    Load("");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"init 0"}));  // each menu's initialise, after its items
    const Menu& main = gSet->menus[0];
    ASSERT_EQ(main.itemCount, 5u);
    EXPECT_EQ(main.flags, MENU_START_CLOSES);
    EXPECT_EQ(Item(0, 0).flags, 0u);  // text only
    ASSERT_NE(Item(0, 0).text, nullptr);
    EXPECT_EQ(Item(0, 0).image, nullptr);
    EXPECT_EQ(Item(0, 1).flags, MENUITEM_SELECTABLE | MENUITEM_SELECTION);
    EXPECT_EQ(Item(0, 1).linkHash, Hash("play"));
    EXPECT_EQ(Item(0, 2).flags,
              MENUITEM_SELECTABLE | MENUITEM_LINK | MENUITEM_ADD_TO_HISTORY | MENUITEM_INIT_SELECTED);
    EXPECT_EQ(Item(0, 3).flags, MENUITEM_SELECTABLE | MENUITEM_LINK);
    EXPECT_EQ(Item(1, 0).selectionLinkCount, 1u);
    EXPECT_EQ(Item(1, 0).selectionLinks[0], Item(1, 1).nameHash);
    ASSERT_NE(Item(1, 0).values, nullptr);
    EXPECT_EQ(Item(1, 0).values[1], 0.5f);
    EXPECT_EQ(Item(1, 0).text, nullptr);  // no TextPosition, no text
    EXPECT_EQ(Item(1, 1).flags, MENUITEM_SELECTABLE | MENUITEM_BACKUP);
    EXPECT_FLOAT_EQ(Item(1, 1).text->rateToSel, 100.0f);  // times below 0.01 count as 0.01
    // The own text of an item without a text name takes a copy, cut to its buffer.
    const std::string longText(3000, 'x');
    MenuSet_SetItemText(gSet, "options", "Note", longText.c_str());
    EXPECT_EQ(std::string(Item(1, 2).text->ownText), longText.substr(0, MENU_TEXT_CAPACITY - 1));
    EXPECT_EQ(MenuSet_Load("Menus\\Missing.cfg"), nullptr);
}

// Down from the first focus, accept the link, back through the back item,
// the link that keeps no history, then the selection: its hash comes back
// and the set closes.
TEST_F(MenuSetTest, LinksHistoryAndASelectionDrivenByKeys) {
    using K = ScriptedKeys;
    Load(K::Tap(2, "RETURN") + K::Tap(4, "DOWN") + K::Tap(6, "RETURN") + K::Tap(8, "DOWN") + K::Tap(10, "RETURN") +
         K::Tap(12, "BACK") + K::Tap(14, "UP") + K::Tap(16, "RETURN"));
    ASSERT_EQ(MenuSet_GoToByName(gSet, "Main", 1), 1u);
    EXPECT_EQ(gSet->menus[0].focus, 2);  // the item selected first
    MenuSet_SetOpen(gSet, 1, 1);
    EXPECT_EQ(gSet->inputFlags, MENUSET_INPUT_LOCKED);
    Frame();  // no key down: the lock clears
    EXPECT_EQ(gSet->inputFlags, 0u);
    Frame();  // accept the link
    EXPECT_EQ(gSet->current, 1);
    EXPECT_EQ(gSet->historyCount, 1u);
    EXPECT_EQ(gSet->menus[1].focus, 0);
    Frame(), Frame();  // down to Back
    EXPECT_EQ(gSet->menus[1].focus, 1);
    Frame(), Frame();  // accept Back: to the menu on top of the history
    EXPECT_EQ(gSet->current, 0);
    EXPECT_EQ(gSet->historyCount, 0u);
    Frame(), Frame();  // down to Peek
    Frame(), Frame();  // its link keeps no history
    EXPECT_EQ(gSet->current, 1);
    EXPECT_EQ(gSet->historyCount, 0u);
    Frame(), Frame();  // Backspace with no history stays
    EXPECT_EQ(gSet->current, 1);
    MenuSet_GoTo(gSet, 0, 0);
    gSet->menus[0].focus = 2;
    Frame(), Frame();  // up to Play
    EXPECT_EQ(gSet->menus[0].focus, 1);
    Frame();
    EXPECT_EQ(Frame(), Hash("play"));
    EXPECT_EQ(MenuSet_IsOpen(gSet), 0u);
    EXPECT_EQ(gSet->pad, MENUSET_ANY_PAD);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"init 0", "enter 0", "exit 0", "enter 1", "enter 0", "exit 0",
                                                "enter 1", "enter 0"}));
}

// Start (Escape on the keyboard) closes a menu that asks for it
// ("closeDownMenuOnPauseAction") when nothing lies under it in the history;
// another menu, or one with history under it, stays open.
TEST_F(MenuSetTest, StartClosesOnlyAMenuThatAsksForIt) {
    using K = ScriptedKeys;
    Load(K::Tap(2, "ESCAPE") + K::Tap(4, "ESCAPE") + K::Tap(6, "ESCAPE"));
    MenuSet_GoToByName(gSet, "Main", 0);
    MenuSet_SetOpen(gSet, 1, 1);
    Frame();  // no key down: the lock clears
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(MenuSet_IsOpen(gSet), 0u) << "the main menu closes on Start";
    MenuSet_GoTo(gSet, 1, 0);
    MenuSet_SetOpen(gSet, 1, 1);
    Frame();
    Frame();
    EXPECT_EQ(MenuSet_IsOpen(gSet), 1u) << "the options menu does not ask to close";
    EXPECT_EQ(gSet->current, 1);
    MenuSet_GoTo(gSet, 0, 0);
    MenuSet_PushHistory(gSet, 1);
    Frame();
    Frame();
    EXPECT_EQ(MenuSet_IsOpen(gSet), 1u) << "with a menu under it in the history";
}

// A game pad's Start (its twelfth button), which is no Back as the keyboard's
// Escape is: on the main menu with the options menu under it in the
// history it neither closes the set nor goes back; with the history empty
// it closes the set.
TEST_F(MenuSetTest, APadsStartLeavesAMenuWithHistoryOpen) {
    const std::string start = "0 pad0 button1 0\n2 pad0 button12 1\n3 pad0 button12 0\n";
    const struct {
        u32 history;
        u32 open;
    } cases[] = {{1, 1}, {0, 0}};
    for (const auto& c : cases) {
        Load(start);
        MenuSet_GoToByName(gSet, "Main", 0);
        MenuSet_SetOpen(gSet, 1, 1);
        if (c.history) MenuSet_PushHistory(gSet, 1);
        Frame();  // no key down: the lock clears
        Frame();
        EXPECT_EQ(MenuSet_IsOpen(gSet), c.open) << "history " << c.history;
        EXPECT_EQ(gSet->current, 0) << "history " << c.history;
        EXPECT_EQ(gSet->historyCount, c.open ? 1u : 0u) << "history " << c.history;
        MenuSet_Destroy(gSet);
        gSet = nullptr;
        keys.reset();
    }
}

// The lock a set takes on opening lasts while Start is pressed, as while
// Back or Accept is: Start pressed on the first frame does nothing and
// leaves the set locked; the lock clears on the first frame without any of
// them.
TEST_F(MenuSetTest, StartPressedKeepsTheInputLock) {
    Load("0 pad0 button1 0\n1 pad0 button12 1\n2 pad0 button12 0\n");
    MenuSet_GoToByName(gSet, "Main", 0);
    MenuSet_SetOpen(gSet, 1, 1);
    Frame();
    EXPECT_EQ(gSet->inputFlags, MENUSET_INPUT_LOCKED) << "Start down on the frame after opening";
    EXPECT_EQ(MenuSet_IsOpen(gSet), 1u);
    Frame();
    EXPECT_EQ(gSet->inputFlags, 0u) << "Start up";
    EXPECT_EQ(MenuSet_IsOpen(gSet), 1u);
}

TEST_F(MenuSetTest, ALinkToAMissingMenuStaysAndAFullHistoryForgetsItsOldest) {
    Load(ScriptedKeys::Tap(2, "RETURN"));
    MenuSet_GoToByName(gSet, "Main", 0);
    gSet->menus[0].focus = 4;  // Nowhere
    MenuSet_SetOpen(gSet, 1, 1);
    Frame();
    Frame();
    EXPECT_EQ(gSet->current, 0);
    EXPECT_EQ(gSet->historyCount, 0u);  // pushed, then taken back
    EXPECT_EQ(MenuSet_GoTo(gSet, 2, 0), 0u);
    EXPECT_EQ(MenuSet_GoToByName(gSet, "Missing", 0), 0u);
    for (u32 i = 0; i < MENUSET_HISTORY + 3; ++i) MenuSet_PushHistory(gSet, i);
    EXPECT_EQ(gSet->historyCount, MENUSET_HISTORY);
    u32 top = 0;
    ASSERT_EQ(MenuSet_PeekHistory(gSet, &top), 1u);
    EXPECT_EQ(top, MENUSET_HISTORY + 2);
    EXPECT_EQ(gSet->history[0], 3u);
    MenuSet_ClearHistory(gSet);
    EXPECT_EQ(MenuSet_PopHistory(gSet), 0u);
}

// The flag access of items and of text and image properties: a test is
// true when any asked flag is set; a set turns only the asked flags on or
// off; a missing item or flag word reads 0 and takes no write.
TEST(MenuFlags, TestAndSet) {
    MenuItem item{};
    item.flags = MENUITEM_SELECTABLE | MENUITEM_LINK;
    const struct {
        u32 asked, answer;
    } tests[] = {
        {MENUITEM_LINK, 1}, {MENUITEM_BACKUP, 0}, {MENUITEM_BACKUP | MENUITEM_SELECTABLE, 1}, {0, 0}};
    for (const auto& t : tests) {
        EXPECT_EQ(MenuItem_TestFlags(&item, t.asked), t.answer) << t.asked;
        EXPECT_EQ(MenuProps_TestFlags(item.flags, t.asked), t.answer) << t.asked;
    }
    const struct {
        u32 flags, on, after;
    } sets[] = {
        {MENUITEM_BACKUP, 1, MENUITEM_SELECTABLE | MENUITEM_LINK | MENUITEM_BACKUP},
        {MENUITEM_LINK | MENUITEM_BACKUP, 0, MENUITEM_SELECTABLE},
        {MENUITEM_SELECTION, 0, MENUITEM_SELECTABLE},  // clearing what is clear
    };
    MenuTextProps text{};
    text.flags = item.flags;
    for (const auto& s : sets) {
        MenuItem_SetFlags(&item, s.flags, s.on);
        MenuProps_SetFlags(&text.flags, s.flags, s.on);
        EXPECT_EQ(item.flags, s.after) << s.flags << (s.on ? " on" : " off");
        EXPECT_EQ(text.flags, s.after) << s.flags << (s.on ? " on" : " off");
    }
    EXPECT_EQ(MenuItem_TestFlags(nullptr, MENUITEM_LINK), 0u);
    MenuItem_SetFlags(nullptr, MENUITEM_LINK, 1);
    MenuProps_SetFlags(nullptr, MENUTEXT_CENTRED, 1);
}

TEST_F(MenuSetTest, DestroyRunsEachShutdownOnce) {
    Load("");
    gCalls.clear();
    MenuSet_Destroy(gSet);
    gSet = nullptr;
    EXPECT_EQ(gCalls, (std::vector<std::string>{"shutdown 0"}));
}

}  // namespace
