/*
 * Counts the seconds the title screen stands untouched and, when they are up, sets up and starts a
 * race with a random kart on a random track. Starting it raises a flag, which
 * FrontEnd_TakeAttractReturn hands over once, so that the next front end opens at the title.
 */
#include "game/frontend/frontend_attract.h"

#include <iterator>

#include "base/crand.h"
#include "base/format.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padquery.h"
#include "game/frontend/racesetup.h"

namespace {

constexpr f32 kIdleSeconds = 30.0f;   // on the title before the demo starts
constexpr f32 kRaceSeconds = 45.0f;   // the demo race's length
constexpr const char* kTracks[] = {"Tracks\\Meadow\\Meadow.cfg", "Tracks\\Canyon\\Canyon.cfg",
                                   "Tracks\\Crossway\\Crossway.cfg", "Tracks\\Glacier\\Glacier.cfg"};

f32 gIdle = 0.0f;
u32 gBackToTitle = 0;

// One kart of the player-select page, driven by the computer round one of
// the race tracks, watched from the track's fixed cameras.
void StartDemo(const GameContext* context) {
    char path[RACESETUP_PATH_CHARS];
    // The remainder needs a nonzero entryCount, which FrontEnd_UpdateAttract checks before it
    // calls here. The cast to unsigned keeps the index from being negative.
    const char* kart = context->entries[static_cast<u32>(Crt_Rand()) % context->entryCount];
    Fmt_Print(path, sizeof path, "Vehicles\\Config\\50cc\\%s", kart);
    RaceSetup_Reset();
    RaceSetup_SetGameType(GAMETYPE_SINGLE_RACE);
    RaceSetup_SetVehicleConfig(path, 0);
    RaceSetup_SetTrackConfig(kTracks[static_cast<u32>(Crt_Rand()) % std::size(kTracks)], 0);
    RaceSetup_SetTrackConfig("NONE", 1);
    Game_SetAttractTime(kRaceSeconds);
    gBackToTitle = 1;
    FrontEnd_StartRace();
}

}  // namespace

void FrontEnd_UpdateAttract(f32 dt, u32 idle) {
    GameContext* context = Game_GetContext();
    // Any interruption starts the count again from zero. The next screen must be the title too, so
    // a change already under way does not count as idling.
    if (context == nullptr || !idle || context->currentScreen != SCREEN_TITLE || context->nextScreen != SCREEN_TITLE ||
        context->entryCount == 0 || Pad_AnyKeyPressed()) {
        gIdle = 0.0f;
        return;
    }
    gIdle += dt;
    if (gIdle < kIdleSeconds) return;
    gIdle = 0.0f;
    StartDemo(context);
}

u32 FrontEnd_TakeAttractReturn() {
    const u32 back = gBackToTitle;
    gBackToTitle = 0;
    return back;
}
