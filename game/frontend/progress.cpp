/*
 * Keeps the player's progress in the one GameState: the stars, the open cups of each engine class,
 * the number of open classes and two flags for each entry. The setters cut counts to their limits
 * and ignore indices out of range, and a demo build of the data holds the stars at 0. At the end
 * of a race the stars of the race set-up are added first; then a time-unlock race may open an
 * entry, or a won cup the next cup or class. The results must therefore be in the race set-up
 * before Progress_OnRaceEnd is called.
 */
#include "game/frontend/gamestate.h"

#include "base/format.h"
#include "engine/core/blockpool.h"
#include "engine/core/strparse.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate_internal.h"
#include "game/frontend/racesetup.h"
#include "game/race/ingame.h"

namespace {

constexpr i32 kEngineScreen = 8;
constexpr i32 kCupSelectScreen = 13;

bool EntryOk(i32 entry) { return entry >= 0 && entry < static_cast<i32>(GAME_ENTRY_COUNT); }

// The number of entries the player-select screens list.
u32 EntryCount() {
    const GameContext* context = Game_GetContext();
    return context ? context->entryCount : 0;
}

// The -1 for a missing context equals no class index, so Progress_UnlockNext then opens nothing.
i32 ScreenFocus(i32 screen) {
    const GameContext* context = Game_GetContext();
    return context ? context->screens[screen].focus : -1;
}

// Without a context no slot counts as human, so no cup can be won.
bool SlotIsHuman(i32 slot) {
    const GameContext* context = Game_GetContext();
    return context && slot >= 0 && slot < static_cast<i32>(GAME_RACE_SLOTS) && !context->slotComputer[slot];
}

void OpenEveryEntry() {
    for (u32 e = 0; e < GAME_ENTRY_COUNT; ++e) GameState().flagA[e] = GameState().flagB[e] = 1;
}

}  // namespace

u32 Progress_GetStars() {
    // In a demo the read itself clears the stored count, and the setter below refuses to change
    // it.
    if (GameState().data.demo) GameState().stars = 0;
    return GameState().stars;
}
void Progress_SetStars(u32 n) {
    if (!GameState().data.demo) GameState().stars = n > GAME_MAX_STARS ? GAME_MAX_STARS : n;
}

u32 Progress_GetCupsUnlocked(i32 engineClass) {
    return engineClass >= 0 && engineClass < static_cast<i32>(GAME_ENGINE_CLASSES) ? GameState().cupsUnlocked[engineClass]
                                                                                   : 0;
}
// The limit is the cup count of the loaded game data, so that data must be in place before a value
// is set.
void Progress_SetCupsUnlocked(i32 engineClass, u32 n) {
    if (engineClass < 0 || engineClass >= static_cast<i32>(GAME_ENGINE_CLASSES)) return;
    GameState().cupsUnlocked[engineClass] = n > GameState().data.cupCount ? GameState().data.cupCount : n;
}
u32 Progress_GetEngineClassesUnlocked() { return GameState().engineClassesUnlocked; }
// Anything from 4 up is stored as 3; a 0 is let through, so a caller must rule it out itself.
void Progress_SetEngineClassesUnlocked(u32 n) { GameState().engineClassesUnlocked = n >= 4 ? 3 : n; }

u32 Progress_GetFlagA(i32 entry) { return EntryOk(entry) ? GameState().flagA[entry] : 0; }
void Progress_SetFlagA(i32 entry, u32 value) {
    if (EntryOk(entry)) GameState().flagA[entry] = value;
}
i32 Progress_GetStarThreshold(i32 entry) { return EntryOk(entry) ? GameState().data.starThreshold[entry] : 0; }
u32 Progress_GetTimeUnlock(i32 entry) { return EntryOk(entry) ? GameState().flagB[entry] : 0; }
void Progress_SetTimeUnlock(i32 entry, u32 value) {
    if (EntryOk(entry)) GameState().flagB[entry] = value;
}
f32 Progress_GetTrackTime() { return GameState().trackTime; }
void Progress_SetTrackTime(f32 seconds) { GameState().trackTime = seconds; }

// A demo has two entries open whatever the flags say. Otherwise the listed entries are counted, by
// their time flag or by their star threshold, according to the game data.
u32 Progress_CountUnlocked() {
    if (GameState().data.demo) return 2;
    const u32 count = EntryCount();
    u32 open = 0;
    for (u32 e = 0; e < count && e < GAME_ENTRY_COUNT; ++e) {
        // A time flag counts only when it is exactly 1. The star compare is done in 64 bits so
        // that a negative threshold stays negative and the entry counts as open.
        if (GameState().data.useTimeUnlock) open += GameState().flagB[e] == 1;
        else open += GameState().data.starThreshold[e] <= static_cast<i64>(Progress_GetStars());
    }
    return open;
}

// Outside the time-unlock mode entries open in list order: with 5 unlocked, entries 0 to 4 are
// open and 5 is locked.
u32 Progress_IsLocked(u32 entry) {
    if (!GameState().data.demo && GameState().data.useTimeUnlock) {
        const u32 count = EntryCount();
        // The last listed entry goes by the count and not by its own flag: in a list of 8 it opens
        // once 7 are counted as unlocked.
        if (count > 0 && entry == count - 1) return Progress_CountUnlocked() < count - 1;
        return Progress_GetTimeUnlock(static_cast<i32>(entry)) == 0;
    }
    return entry >= Progress_CountUnlocked();
}

i32 Progress_GetNightModeStars() { return GameState().data.nightModeStars; }
u32 Progress_IsNightModeOpen() {
    const i32 needed = GameState().data.nightModeStars;
    // A negative requirement means night mode never opens.
    return needed >= 0 && static_cast<i64>(Progress_GetStars()) >= needed;
}

void Progress_UnlockNext() {
    const u32 classes = GameState().engineClassesUnlocked;
    if (classes < 1 || classes > GAME_ENGINE_CLASSES) return;  // a state no game reaches; a bad save could
    const u32 cups = GameState().cupsUnlocked[classes - 1];
    // The focus left on the two menu screens tells which cup was raced. With 2 classes open and 3
    // cups in the newest, the engine focus must be 1 and the cup focus 2; winning an older cup
    // again opens nothing.
    const bool newestChosen = ScreenFocus(kEngineScreen) == static_cast<i32>(classes - 1) &&
                              ScreenFocus(kCupSelectScreen) == static_cast<i32>(cups) - 1;
    if (!newestChosen) return;
    // The class fills up first; only when all its cups are open does the next class start, with
    // one cup. The test against GAME_ENGINE_CLASSES keeps the write to cupsUnlocked[classes]
    // inside the array.
    if (cups < GameState().data.cupCount) {
        GameState().cupsUnlocked[classes - 1] = cups + 1;
    } else if (classes < GameState().data.engineCount && classes < GAME_ENGINE_CLASSES) {
        GameState().cupsUnlocked[classes] = 1;
        GameState().engineClassesUnlocked = classes + 1;
    }
}

void Progress_OnRaceEnd() { Progress_OnRaceEndOf(TruckMain_GetRaceIndex()); }

void Progress_OnRaceEndOf(i32 race) {
    // The stars are added for every game type, and again on each call, so this must run once per
    // race.
    Progress_SetStars(Progress_GetStars() + RaceSetup_GetRaceStars());
    const u32 type = RaceSetup_GetGameType();
    if (type == GAMETYPE_TIME_UNLOCK) {
        const GameContext* context = Game_GetContext();
        const i32 entry = context ? context->playerEntry[0] : -1;
        // Only slot 0 can unlock by time, and equalling the track time is enough.
        const f32 time = RaceSetup_GetResultTime(0);
        // A result of 0 is a race not finished.
        if (EntryOk(entry) && !Progress_GetTimeUnlock(entry) && time > 0.0f && time <= GameState().trackTime) {
            Progress_SetTimeUnlock(entry, 1);
        }
    } else if (type == GAMETYPE_CUP) {
        if (race < 0) return;
        // The cup is over when the next track reads "NONE". A full list ends too, because an index
        // past the last track also reads "NONE".
        const bool cupOver = Str_EqualNoCase(RaceSetup_GetTrackConfig(static_cast<u32>(race) + 1), "NONE");
        if (cupOver && SlotIsHuman(RaceSetup_GetStandingSlot(0))) Progress_UnlockNext();
    }
}

void Cheat_AddStars() { Progress_SetStars(Progress_GetStars() + 1000); }

// The next cup or class opens only if the menu focus stands on the newest cup; the stars and
// entries do not depend on that.
void Cheat_UnlockNext() {
    Progress_UnlockNext();
    Progress_SetStars(GAME_MAX_STARS);
    OpenEveryEntry();
}

void Cheat_UnlockAll() {
    Progress_SetStars(GAME_MAX_STARS);
    // Passing cupCount itself opens every cup the data has.
    for (i32 c = 0; c < static_cast<i32>(GAME_ENGINE_CLASSES); ++c) Progress_SetCupsUnlocked(c, GameState().data.cupCount);
    Progress_SetEngineClassesUnlocked(GameState().data.engineCount);
    OpenEveryEntry();
}

void Cheat_ShowCounter() {
    GameContext* context = Game_GetContext();
    if (!context) return;
    // Shows the block pool's total in whole units of 1024 bytes, rounded down.
    Fmt_Print(context->infoOverride, sizeof context->infoOverride, "%d",
              static_cast<i32>(BlockPool_GetTotalBytes() / 1024));
}

void Cheat_SetControlSwitch() { GameState().controlSwitch = 1; }
u32 Cheat_GetControlSwitch() { return GameState().controlSwitch; }
