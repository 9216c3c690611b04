/*
 * Checks how stars, engine classes, cups and list entries open up, and how the end of a race feeds
 * them. The tests write the shared game state and context, directly or through setters, run a
 * progress function and read the outcome back through the getters. State carries over between the
 * cases of a loop, so each loop sets again what its expectations depend on.
 */
#include <gtest/gtest.h>

#include "context_fixture.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/gamestate_internal.h"
#include "game/frontend/racesetup.h"

namespace {

class ProgressTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        // These sizes are the bounds the expectations rest on: cup 3 is the last of a class, class
        // 2 the last class and entry 5 the last entry.
        GameState().data.cupCount = 4;
        GameState().data.engineCount = 3;
        Context().entryCount = 6;
    }
    // The engine class and cup the player chose on their screens.
    void Choose(i32 engineClass, i32 cup) {
        // The focus values count from 0 while the unlocked values are counts, so with 2 cups open
        // the newest cup is focus 1.
        Context().screens[8].focus = engineClass;
        Context().screens[13].focus = cup;
    }
};

// The choice must match both the newest class and its newest cup. With 1 class and 4 cups open,
// choosing class 0 and cup 3 leaves no fifth cup to open, so the class count goes to 2 and the new
// class starts with 1 cup. With all 3 classes open the same win changes nothing.
TEST_F(ProgressTest, UnlockNextOpensACupOrAClassOnlyForTheNewestChoice) {
    const struct {
        const char* name;
        u32 classes;
        u32 cups;  // of the newest class
        i32 chosenClass, chosenCup;
        u32 classesAfter, cupsAfter, nextClassCupsAfter;
    } cases[] = {
        {"newest cup won", 1, 2, 0, 1, 1, 3, 0},
        {"older cup won", 1, 2, 0, 0, 1, 2, 0},
        {"older class", 2, 1, 0, 0, 2, 1, 0},
        {"last cup of a class opens the next class", 1, 4, 0, 3, 2, 4, 1},
        {"last cup of the last class", 3, 4, 2, 3, 3, 4, 0},
    };
    for (const auto& c : cases) {
        GameState().engineClassesUnlocked = c.classes;
        // Clears the cup that an earlier case may have opened in the following class, which would
        // otherwise spoil the check of the next class.
        for (u32& cups : GameState().cupsUnlocked) cups = 0;
        GameState().cupsUnlocked[c.classes - 1] = c.cups;
        Choose(c.chosenClass, c.chosenCup);
        Progress_UnlockNext();
        EXPECT_EQ(Progress_GetEngineClassesUnlocked(), c.classesAfter) << c.name;
        EXPECT_EQ(Progress_GetCupsUnlocked(static_cast<i32>(c.classes) - 1), c.cupsAfter) << c.name;
        // The class count used as an index names the class after the newest. In the last case that
        // is class 3, past the three set up, and it must read as 0 cups.
        EXPECT_EQ(Progress_GetCupsUnlocked(static_cast<i32>(c.classes)), c.nextClassCupsAfter) << c.name;
    }
}

// With 0 classes open, the newest class works out as index -1, which equals the choice of -1. The
// match must not count as a win.
TEST_F(ProgressTest, NoEngineClassFromASaveUnlocksNothing) {
    GameState().engineClassesUnlocked = 0;
    Choose(-1, -1);
    Progress_UnlockNext();
    EXPECT_EQ(Progress_GetEngineClassesUnlocked(), 0u);
}

TEST_F(ProgressTest, EntriesOpenByStarsInListOrder) {
    const i32 thresholds[] = {0, 0, 10, 20, 30, 40};
    for (i32 e = 0; e < 6; ++e) GameState().data.starThreshold[e] = thresholds[e];
    // An entry opens once the stars reach its threshold, equality included: 10 stars open entry 2,
    // and 25 pass 0, 0, 10 and 20, which makes 4 open.
    const struct {
        u32 stars, open;
    } cases[] = {{0, 2}, {10, 3}, {25, 4}, {40, 6}};
    for (const auto& c : cases) {
        Progress_SetStars(c.stars);
        EXPECT_EQ(Progress_CountUnlocked(), c.open) << c.stars << " stars";
        for (u32 e = 0; e < 6; ++e) EXPECT_EQ(Progress_IsLocked(e), e >= c.open ? 1u : 0u) << "entry " << e;
    }
}

TEST_F(ProgressTest, WithTimeUnlocksTheLastEntryWaitsForAllOthers) {
    GameState().data.useTimeUnlock = 1;
    for (i32 e = 0; e < 4; ++e) Progress_SetTimeUnlock(e, 1);
    EXPECT_EQ(Progress_IsLocked(4), 1u);
    EXPECT_EQ(Progress_IsLocked(5), 1u);
    // Entry 5 never gets a flag of its own; it opens because entries 0 to 4 now all have theirs.
    Progress_SetTimeUnlock(4, 1);
    EXPECT_EQ(Progress_IsLocked(4), 0u);
    EXPECT_EQ(Progress_IsLocked(5), 0u);
}

TEST_F(ProgressTest, RaceEndAwardsStarsAndUnlocksByGameType) {
    const struct {
        const char* name;
        u32 gameType;
        f32 resultTime;
        u32 timeUnlockAfter;
    } cases[] = {
        {"time unlock beaten", GAMETYPE_TIME_UNLOCK, 50.0f, 1},
        {"time unlock too slow", GAMETYPE_TIME_UNLOCK, 70.0f, 0},
        {"time unlock not finished", GAMETYPE_TIME_UNLOCK, 0.0f, 0},
        {"single race", GAMETYPE_SINGLE_RACE, 50.0f, 0},
    };
    for (const auto& c : cases) {
        // 9990 plus the 30 race stars would be 10020, so every case also meets the star cap.
        GameState().stars = 9990;
        Progress_SetTimeUnlock(2, 0);
        // Ties player 0, whose result time is set below, to entry 2, whose flag is checked.
        Context().playerEntry[0] = 2;
        Progress_SetTrackTime(60.0f);
        RaceSetup_SetGameType(c.gameType);
        RaceSetup_SetResultTime(c.resultTime, 0);
        RaceSetup_SetRaceStars(30);
        Progress_OnRaceEnd();
        EXPECT_EQ(Progress_GetStars(), GAME_MAX_STARS) << c.name;
        EXPECT_EQ(Progress_GetTimeUnlock(2), c.timeUnlockAfter) << c.name;
    }
}

// Every game type adds the race's stars; only a cup's last race, won by a
// person, opens the next cup (the newest one was chosen).
TEST_F(ProgressTest, RaceEndOpensTheNextCupOnlyAfterACupsLastRaceWonByAPerson) {
    const struct {
        const char* name;
        u32 gameType;
        i32 race;
        u32 winner;  // the slot first in the cup standings
        u32 cupsAfter;
    } cases[] = {
        {"cup, first of four races", GAMETYPE_CUP, 0, 0, 2},
        {"cup, last race won by a person", GAMETYPE_CUP, 3, 1, 3},
        {"cup, last race won by a computer driver", GAMETYPE_CUP, 3, 5, 2},
        {"cup, no race known", GAMETYPE_CUP, -1, 0, 2},
        {"free drive", GAMETYPE_FREE_DRIVE, 3, 0, 2},
        {"single race", GAMETYPE_SINGLE_RACE, 3, 0, 2},
        {"time challenge", GAMETYPE_TIME_CHALLENGE, 3, 0, 2},
        {"money challenge", GAMETYPE_MONEY_CHALLENGE, 3, 0, 2},
        {"alternative game", GAMETYPE_ALTERNATIVE, 3, 0, 2},
    };
    // Makes slots 4 to 7 computer drivers, so winner 5 is a computer and winners 0 and 1 are
    // people.
    for (u32 slot = 4; slot < 8; ++slot) Context().slotComputer[slot] = 1;
    for (const auto& c : cases) {
        RaceSetup_Reset();
        // The reset empties the track list, so each case fills in four tracks again; race indexes
        // start at 0, which makes race 3 the last.
        for (u32 t = 0; t < 4; ++t) RaceSetup_SetTrackConfig("Tracks\\Cup\\T.cfg", t);
        RaceSetup_SetGameType(c.gameType);
        RaceSetup_SetStandingSlot(0, c.winner);
        RaceSetup_SetRaceStars(7);
        GameState().stars = 100;
        GameState().engineClassesUnlocked = 1;
        GameState().cupsUnlocked[0] = 2;
        Choose(0, 1);
        Progress_OnRaceEndOf(c.race);
        EXPECT_EQ(Progress_GetStars(), 107u) << c.name;
        EXPECT_EQ(Progress_GetCupsUnlocked(0), c.cupsAfter) << c.name;
    }
}

TEST_F(ProgressTest, SettersClampAsTheGameNeeds) {
    Progress_SetStars(12000);
    EXPECT_EQ(Progress_GetStars(), 9999u);
    Game_SetHumanCount(0);
    EXPECT_EQ(Game_GetHumanCount(), 1u);
    Game_SetHumanCount(7);
    EXPECT_EQ(Game_GetHumanCount(), 4u);
    Progress_SetCupsUnlocked(1, 9);
    EXPECT_EQ(Progress_GetCupsUnlocked(1), 4u);
    Progress_SetEngineClassesUnlocked(7);
    EXPECT_EQ(Progress_GetEngineClassesUnlocked(), 3u);
    Game_SetLapCount(5);
    RaceSetup_SetGameType(GAMETYPE_FREE_DRIVE);
    // The game type overrides the lap count only when it is read: the stored 5 is back once the
    // type is a cup.
    EXPECT_EQ(Game_GetLapCount(), 1000000u);
    RaceSetup_SetGameType(GAMETYPE_TIME_UNLOCK);
    EXPECT_EQ(Game_GetLapCount(), 1u);
    RaceSetup_SetGameType(GAMETYPE_CUP);
    EXPECT_EQ(Game_GetLapCount(), 5u);
    GameState().objectId = 302;
    // Hands out the current id and then advances it.
    EXPECT_EQ(Game_NextObjectId(), 302u);
    EXPECT_EQ(Game_NextObjectId(), 303u);
    EXPECT_EQ(Game_GetFont(4), nullptr);
}

TEST_F(ProgressTest, TheDemoKeepsNoStars) {
    GameState().data.demo = 1;
    Progress_SetStars(50);
    EXPECT_EQ(Progress_GetStars(), 0u);
    EXPECT_EQ(Progress_CountUnlocked(), 2u);
}

}  // namespace
