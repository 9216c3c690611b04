/*
 * Sets up the race slots in one pass, with engine class and difficulty read once beforehand so
 * that every slot gets the same.
 */
#include "game/frontend/select3d_commit.h"

#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/playerselect.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/screens.h"

void Select3D_WriteSlots(const u8* characters, f32 easySlowDown) {
    GameContext* context = Game_GetContext();
    if (!context) return;
    const u32 engineClass = Screen_GetEngineClass();
    const u32 difficulty = Game_GetDifficulty();
    for (u32 slot = 0; slot < SELECT_PLAYERS; ++slot) {
        context->playerEntry[slot] = characters[slot];
        // With four vehicles, slots 4 to 7 become "NONE" whatever their character. Their
        // playerEntry has been written all the same.
        if (slot >= Game_GetVehicleCount() || characters[slot] >= context->entryCount) {
            RaceSetup_SetVehicleConfig("NONE", slot);
            continue;
        }
        PlayerSelect_WriteVehicleConfig(slot, engineClass);
        PlayerSelect_TuneComputerDriver(static_cast<i32>(slot), engineClass, difficulty);
        if (difficulty == 1) RaceSetup_SetSlowDownSpeed(static_cast<i32>(slot), easySlowDown);
    }
}
