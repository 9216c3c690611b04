/*
 * Runs single menu screens of the front end with scripted keys and checks what they write to the
 * race set-up, which items they lock and which screen follows. The fixture hands a screen its
 * items, makes it current and runs its enter callback; frames then feed the keys to it, or a test
 * calls the leave callback itself. Results are read back from the race set-up, the game state and
 * the front end's context, which the tests set beforehand to values that would show a missing
 * write.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "game/frontend/gamestate_internal.h"
#include "game/frontend/screens.h"
#include "screen_fixture.h"

namespace {

class ModeScreensTest : public FrontEndTest {
protected:
    // The items go in before enter runs, because enter sets their locks, and tests read those back
    // from items_. Focus is zeroed first too, since enter may move it. Replacing items_ doesn't
    // free the strings of the items it held before.
    void Open(i32 screen, std::vector<FrontEndItem> items) {
        items_ = std::move(items);
        Items(screen, items_);
        Context().currentScreen = Context().nextScreen = screen;
        Screen(screen).focus = 0;
        if (FrontEnd_GetCallbacks(screen).enter) FrontEnd_GetCallbacks(screen).enter(nullptr);
    }
    // The items don't free their own strings, so this does. A test that frees them earlier must
    // null the pointers, or they would be freed twice.
    void TearDown() override {
        for (FrontEndItem& item : items_) {
            for (char* data : item.userData) Mem_FreeAligned(data);
        }
        FrontEndTest::TearDown();
    }
    // The text is duplicated on the heap, and copies of the item share that one pointer, so it is
    // to be freed through items_ alone.
    static FrontEndItem Valued(i32 value, const char* data = nullptr) {
        FrontEndItem item = Item(0, SCREEN_PLAYGAME);
        item.returnValue = value;
        if (data) item.userData[0] = Mem_StrDup(data);
        return item;
    }
    std::vector<FrontEndItem> items_;
};

// One class open: 100cc and 150cc are locked; Accept on 50cc goes on and
// the class is stored when the screen is left; going back stores nothing.
TEST_F(ModeScreensTest, EngineLocksTheClassesNotYetOpenAndStoresTheChoice) {
    GameState().engineClassesUnlocked = 1;
    // Starting from class 1 makes the 0 expected below proof that the choice was stored.
    RaceSetup_SetEngineClass(1);
    Keys(Presses({"RETURN"}));
    Open(SCREEN_ENGINE, {Valued(0), Valued(1), Valued(2)});
    EXPECT_EQ(items_[0].locked, 0u);
    EXPECT_EQ(items_[1].locked, 1u);
    EXPECT_EQ(items_[2].locked, 1u);
    Frame();
    Frame();
    EXPECT_EQ(Context().currentScreen, SCREEN_PLAYGAME);
    EXPECT_EQ(RaceSetup_GetEngineClass(), 0u);

    RaceSetup_SetEngineClass(2);
    // With a result of -1 the leave callback has no choice to store, so class 2 must survive.
    Screen(SCREEN_ENGINE).result = -1;
    Engine_Leave(nullptr);
    EXPECT_EQ(RaceSetup_GetEngineClass(), 2u);
}

// Accept on the third difficulty sets 3 and, a frame later, opens PlayGame:
// through the whole fade the difficulty screen enters the history once.
TEST_F(ModeScreensTest, GameOptionsStoresTheDifficultyThenOpensPlayGame) {
    Game_SetDifficulty(2);
    Keys(Presses({"DOWN", "RETURN"}));
    Open(SCREEN_GAMEOPTIONS, {Item(0), Item(0), Item(0)});
    Screen(SCREEN_GAMEOPTIONS).fadeEntry = 1;
    // Enter puts the focus on the stored difficulty less one: 2 gives item 1. DOWN then moves to
    // item 2, and Accept there stores 3.
    EXPECT_EQ(Screen(SCREEN_GAMEOPTIONS).focus, 1);
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_EQ(Game_GetDifficulty(), 3u);
    EXPECT_EQ(Context().nextScreen, SCREEN_GAMEOPTIONS);
    Frame();
    EXPECT_EQ(Context().nextScreen, SCREEN_PLAYGAME);
    for (int f = 0; f < 10; ++f) Frame();
    EXPECT_EQ(Context().currentScreen, SCREEN_PLAYGAME);
    EXPECT_EQ(Context().history[0], SCREEN_GAMEOPTIONS);
    EXPECT_EQ(Context().history[1], -1);
}

// Leaving the screen turns the focused item's text into the limit or target, "90" into 90. An item
// without text falls back to 6000 for time and 10000 for money.
TEST_F(ModeScreensTest, ChallengeTargetsFromTheFocusedItem) {
    const struct {
        i32 screen;
        const char* data;
        f32 limit, target;
        u32 type;
    } cases[] = {
        {SCREEN_TIMEGAME, "90", 90.0f, 0.0f, GAMETYPE_TIME_CHALLENGE},
        {SCREEN_TIMEGAME, nullptr, 6000.0f, 0.0f, GAMETYPE_TIME_CHALLENGE},
        {SCREEN_MONEYGAME, "2500", 0.0f, 2500.0f, GAMETYPE_MONEY_CHALLENGE},
        {SCREEN_MONEYGAME, nullptr, 0.0f, 10000.0f, GAMETYPE_MONEY_CHALLENGE},
    };
    for (const auto& c : cases) {
        // Each case also expects the other challenge's value to be 0, so nothing may carry over
        // from the case before.
        RaceSetup_Reset();
        Open(c.screen, {Valued(0, c.data)});
        FrontEnd_GetCallbacks(c.screen).leave(nullptr);
        EXPECT_FLOAT_EQ(RaceSetup_GetTimeLimit(), c.limit) << c.screen;
        EXPECT_FLOAT_EQ(RaceSetup_GetMoneyTarget(), c.target) << c.screen;
        EXPECT_EQ(RaceSetup_GetGameType(), c.type) << c.screen;
        // Freed here because the next Open drops these items, and nulled because TearDown walks
        // the last case's items again.
        for (char*& data : items_[0].userData) Mem_FreeAligned(data), data = nullptr;
    }
}

// GameModes sets the alternative game whichever way it is left.
TEST_F(ModeScreensTest, GameModesLeftBackwardsStillSetsTheAlternativeGame) {
    Keys(Presses({"BACK"}));
    // BACK returns to the screen in history[0]; -1 marks the end of the history.
    Context().history[0] = SCREEN_MAIN;
    Context().history[1] = -1;
    Open(SCREEN_GAMEMODES, {Valued(1)});
    Frame();
    Frame();
    EXPECT_EQ(Context().currentScreen, SCREEN_MAIN);
    EXPECT_EQ(RaceSetup_GetGameType(), GAMETYPE_ALTERNATIVE);
}

// An item going on names the games' track: it becomes the race's only one;
// going back writes none.
TEST_F(ModeScreensTest, GameModesGoingOnWritesTheItemsTrack) {
    for (const bool forward : {true, false}) {
        // Without the reset the backward pass would still find the track written by the forward
        // one.
        RaceSetup_Reset();
        Keys(Presses({forward ? "RETURN" : "BACK"}));
        Context().history[0] = SCREEN_MAIN;
        Context().history[1] = -1;
        FrontEndItem taxi = Valued(1, "Tracks\\Town\\Town.cfg");
        taxi.link = SCREEN_LAUNCH;
        Open(SCREEN_GAMEMODES, {taxi});
        Frame();
        Frame();
        EXPECT_EQ(RaceSetup_GetGameType(), GAMETYPE_ALTERNATIVE) << forward;
        EXPECT_STREQ(RaceSetup_GetTrackConfig(0), forward ? "Tracks\\Town\\Town.cfg" : "NONE") << forward;
        EXPECT_STREQ(RaceSetup_GetTrackConfig(1), "NONE") << forward;
        for (char*& data : items_[0].userData) Mem_FreeAligned(data), data = nullptr;
        Input_Shutdown();
        script_.reset();
    }
}

// The karts' set-up goes on by the game type chosen: a cup (0) to its cups,
// the single race and the party race (2) to the tracks.
TEST_F(ModeScreensTest, VehicleSetupGoesOnByTheGameTypeChosen) {
    const struct {
        i32 choice;
        i32 next;
    } cases[] = {{0, SCREEN_CUPSELECT}, {2, SCREEN_LEVELSELECT}};
    for (const auto& c : cases) {
        Keys(Presses({"RETURN"}));
        // The choice made on PlayGame picks the item whose link is followed. Open sets the focus
        // to item 0, which links to the cups, so reaching the tracks with choice 2 shows that the
        // link came from item 2.
        Screen(SCREEN_PLAYGAME).result = c.choice;
        Open(SCREEN_VEHICLESETUP,
             {Item(0, SCREEN_CUPSELECT), Item(0, SCREEN_LEVELSELECT), Item(0, SCREEN_LEVELSELECT)});
        Frame();
        Frame();
        EXPECT_EQ(Context().nextScreen, c.next) << "game type choice " << c.choice;
        Input_Shutdown();
        script_.reset();
    }
}

// The demo leaves just item 0 open. Time unlocking with flagB[0] at 0 locks items 0 and 2, so the
// focus moves on to item 1; with flagB[0] at 1 nothing is locked.
TEST_F(ModeScreensTest, PlayGameLocksByDemoAndTimeUnlock) {
    const struct {
        const char* name;
        u32 demo, timeUnlock, anyOpen;
        std::vector<u32> locked;
        i32 focus;
    } cases[] = {
        {"demo", 1, 0, 1, {0, 1, 1}, 0},
        {"nothing open for time unlocks", 0, 1, 0, {1, 0, 1}, 1},
        {"normal", 0, 1, 1, {0, 0, 0}, 0},
    };
    Context().entryCount = 2;
    for (const auto& c : cases) {
        GameState().data.demo = c.demo;
        GameState().data.useTimeUnlock = c.timeUnlock;
        GameState().flagB[0] = c.anyOpen;
        // Fresh items and a focus of 0 keep the second case's locks and focus out of the third.
        Open(SCREEN_PLAYGAME, {Valued(0), Valued(1), Valued(2)});
        std::vector<u32> locked;
        for (const FrontEndItem& item : items_) locked.push_back(item.locked);
        EXPECT_EQ(locked, c.locked) << c.name;
        EXPECT_EQ(Screen(SCREEN_PLAYGAME).focus, c.focus) << c.name;
    }
}

}  // namespace
