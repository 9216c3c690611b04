/*
 * Prepares what follows the front end: a normal race, or a test race built from the context's
 * entries. Both name the next process and clear updateResult, which FrontEnd_Update sets at its
 * start and returns at its end, so they have to be called in between.
 */
#include <cstdio>
#include <cstdlib>

#include "app/appframe.h"
#include "base/crand.h"
#include "base/format.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"

namespace {

constexpr u32 kHumanSlots = 4;

// Engine 50 and the name x give Vehicles\Config\50cc\x.
void VehiclePath(char* out, u32 capacity, i32 engine, const char* name) {
    Fmt_Print(out, capacity, "Vehicles\\Config\\%dcc\\%s", engine, name);
}

}  // namespace

void Game_PickRandomMusic() {
    static constexpr const char* kTracks[] = {"Track1", "Track2", "Track3"};
    Game_SetMusicName(kTracks[Crt_Rand() % 3]);
}

void FrontEnd_StartRace() {
    Game_PickRandomMusic();
    Game_SetNextProcess(NEXT_PROCESS_RACE);
    if (GameContext* context = Game_GetContext()) context->updateResult = nullptr;
}

void FrontEnd_StartTestRace() {
    GameContext* context = Game_GetContext();
    if (!context) return;
    context->updateResult = nullptr;
    const char* track = App_GetRecord()->launch;
    if (!track[0]) {
        std::fprintf(stderr, "orx: a test race needs -Launch <track configuration>\n");
        Game_SetNextProcess(NEXT_PROCESS_QUIT);
        return;
    }
    const i32 engine = Game_GetEngineSpeed() ? Game_GetEngineSpeed() : 50;
    RaceSetup_Reset();
    // The race has 16 slots; the order turns the entries round them.
    const i32 count = static_cast<i32>(context->entryCount < RACESETUP_SLOTS ? context->entryCount : RACESETUP_SLOTS);
    char path[RACESETUP_PATH_CHARS];
    for (i32 i = 0; i < count; ++i) {
        // The second remainder keeps the slot from going negative: order -1 with eight entries
        // puts entry 0 in slot 7. With no entries the loop does not run, so nothing is divided by
        // 0.
        const i32 slot = ((Game_GetPlayerOrder() + i) % count + count) % count;
        VehiclePath(path, sizeof path, engine, context->entries[i]);
        RaceSetup_SetVehicleConfig(path, static_cast<u32>(slot));
        // Slots 0 to 3 are left to players.
        RaceSetup_SetComputerDriven(slot >= static_cast<i32>(kHumanSlots), slot);
    }
    // The boss is the entry just past the counted ones and replaces whatever slot 0 was given.
    if (Game_GetBossTest() && context->entryCount < GAME_ENTRIES && context->entries[context->entryCount][0]) {
        VehiclePath(path, sizeof path, engine, context->entries[context->entryCount]);
        RaceSetup_SetVehicleConfig(path, 0);
    }
    RaceSetup_SetTrackConfig(track, 0);
    RaceSetup_SetTrackConfig("NONE", 1);
    Game_SetNextProcess(NEXT_PROCESS_RACE);
}
