// The small screens that each turn one menu choice into game settings: the
// engine class, the difficulty, the kind of game, the challenge targets, and
// the pages that only show pictures.
#include <cstdlib>

#include "engine/platform/streamsound.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padquery.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/screens.h"

namespace {

constexpr f32 kDefaultTimeLimit = 6000.0f;
constexpr f32 kDefaultMoneyTarget = 10000.0f;

u32 g_difficultyAccepted;

void SetLocked(FrontEndScreen* screen, i32 item, u32 locked) {
    if (item >= 0 && item < screen->itemCount) screen->items[item].locked = locked;
}

void ClearLockOut() {
    if (GameContext* context = Game_GetContext()) context->lockOut = 0;
}

i32 UnlockedClasses() { return static_cast<i32>(Progress_GetEngineClassesUnlocked()); }

// The focused item's UserData0 as a number, or the fallback without one.
f32 FocusedNumber(f32 fallback) {
    const char* text = Item_GetUserData(FrontEnd_GetFocusedItem(), 0);
    return text ? static_cast<f32>(std::atof(text)) : fallback;
}

}  // namespace

void PlayGame_Enter(void*) {
    FrontEndScreen* screen = Screen_Current();
    SlideList_SetSection(&screen->slides, UnlockedClasses() - 1);
    ClearLockOut();
    if (GameData_IsDemo()) {
        SetLocked(screen, 1, 1);
        SetLocked(screen, 2, 1);
    } else if (GameData_GetUseTimeUnlock() && Progress_CountUnlocked() == 0) {
        // Nothing is open yet: only the time unlock runs can open something.
        SetLocked(screen, 0, 1);
        SetLocked(screen, 2, 1);
        if (screen->itemCount > 1) screen->focus = 1;
    } else {
        SetLocked(screen, 0, 0);
        SetLocked(screen, 2, 0);
    }
}

void Screen_SyncPicture(void*) {
    FrontEndScreen* screen = Screen_Current();
    SlideList_SetSection(&screen->slides, screen->focus);
}

void Options_Enter(void*) {
    Screen_SyncPicture(nullptr);
    ClearLockOut();
}

void Engine_Enter(void*) {
    FrontEndScreen* screen = Screen_Current();
    for (i32 i = 0; i < screen->itemCount; ++i) screen->items[i].locked = i >= UnlockedClasses() ? 1 : 0;
    SlideList_SetSection(&screen->slides, UnlockedClasses() - 1);
    ClearLockOut();
}

void Engine_Update(void*) { SlideList_SetSection(&Screen_Current()->slides, UnlockedClasses() - 1); }

void Engine_Leave(void*) {
    // Going back leaves no choice (-1): the class stays as it was.
    const i32 result = Screen_GetResult(SCREEN_ENGINE);
    if (result >= 0) RaceSetup_SetEngineClass(result);
}

void GameOptions_Enter(void*) {
    FrontEndScreen* screen = Screen_Current();
    screen->focus = static_cast<i32>(Game_GetDifficulty()) - 1;
    SlideList_SetSection(&screen->slides, screen->focus);
    ClearLockOut();
    g_difficultyAccepted = 0;
}

void GameOptions_Update(void*) {
    FrontEndScreen* screen = Screen_Current();
    SlideList_SetSection(&screen->slides, screen->focus);
    if (Pad_AcceptPressed(PAD_ANY)) {
        if (screen->focus >= 0) Game_SetDifficulty(static_cast<u32>(screen->focus) + 1);
        g_difficultyAccepted = 1;
    } else if (g_difficultyAccepted) {
        // Asked once: the change then waits for the fade without adding to the history again.
        g_difficultyAccepted = 0;
        FrontEnd_ChangeScreen(SCREEN_PLAYGAME, 1);
    }
}

void VehicleSetup_Update(void*) { Screen_Current()->focus = Screen_GetResult(SCREEN_PLAYGAME); }

void InfoPage_Enter(void*) {
    GameContext* context = Game_GetContext();
    if (!context || !context->music) return;
    StreamSound_Pause(context->music, 1);
    StreamSound_Release(context->music);
    context->music = nullptr;
}

void InfoPage_Leave(void*) {
    GameContext* context = Game_GetContext();
    if (!context || context->music) return;
    context->music = StreamSound_Load("Title", 1);
    if (!context->music) return;
    StreamSound_Play(context->music);
    StreamSound_SetVolume(context->music, context->musicVolume);
}

void GameModes_Leave(void*) {
    const FrontEndItem* item = FrontEnd_GetFocusedItem();
    if (item && item->returnValue == 1) RaceSetup_SetGameType(GAMETYPE_ALTERNATIVE);
    // The games are played on a track of their own: an item going on names
    // it (UserData0), as the race's one track.
    const GameContext* context = Game_GetContext();
    const char* track = Item_GetUserData(item, 0);
    if (!context || !track || item->link < 0 || context->nextScreen != item->link) return;
    RaceSetup_SetTrackConfig(track, 0);
    RaceSetup_SetTrackConfig("NONE", 1);
}

void TimeGame_Leave(void*) {
    RaceSetup_SetTimeLimit(FocusedNumber(kDefaultTimeLimit));
    RaceSetup_SetGameType(GAMETYPE_TIME_CHALLENGE);
}

void MoneyGame_Leave(void*) {
    RaceSetup_SetMoneyTarget(FocusedNumber(kDefaultMoneyTarget));
    RaceSetup_SetGameType(GAMETYPE_MONEY_CHALLENGE);
}
