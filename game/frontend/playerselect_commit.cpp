// The player-select commit: joined players become the human race slots, the
// rest are computer drivers on characters nobody else holds, and every slot
// gets its vehicle configuration and computer-driver tuning.
#include "base/crand.h"
#include "base/format.h"
#include "engine/core/config.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padmap.h"
#include "game/frontend/playerselect.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/screens.h"

namespace {

// Slots 4 to 7 go to computer drivers however many players joined.
constexpr u32 kHumanSlots = 4;
constexpr u32 kFieldSize = 8;
constexpr u32 kLaps = 3;
constexpr const char* kClassFolders[] = {"50cc\\", "100cc\\", "150cc\\"};

u32 GameTypeOfChoice(i32 choice) {
    switch (choice) {
        case 1: return GAMETYPE_FREE_DRIVE;
        case 2: return GAMETYPE_SINGLE_RACE;
        default: return GAMETYPE_CUP;
    }
}

// The slot itself is skipped, and a slot still at 255 never matches, since k runs from 0 to 7.
bool HeldByOther(const u8 characters[SELECT_PLAYERS], u32 slot, u8 k) {
    for (u32 other = 0; other < SELECT_PLAYERS; ++other) {
        if (other != slot && characters[other] == k) return true;
    }
    return false;
}

// The computer-driver variant ("AI_" before the name) when the slot is
// computer-driven and the variant exists, else the plain configuration.
void WriteVehicleConfig(const GameContext* context, u32 slot, u32 engineClass) {
    // Reads the entry and the computer-driven flag of the slot, so both must be final before this
    // runs. engineClass must be 0 to 2, as it picks one of the three folders.
    const u8 character = context->playerEntry[slot];
    const char* name = character < GAME_ENTRIES ? context->entries[character] : "";
    char path[RACESETUP_PATH_CHARS], config[RACESETUP_PATH_CHARS];
    Fmt_Print(path, sizeof path, "Vehicles\\Config\\%s", kClassFolders[engineClass]);
    Fmt_Print(config, sizeof config, "%sAI_%s", path, name);
    // Opening the file is only the test that it exists; it is closed again at once and just its
    // path goes into the set-up.
    ConfigFile* variant = RaceSetup_IsComputerDriven(slot) ? Cfg_Open(config) : nullptr;
    if (variant) Cfg_Close(variant);
    else Fmt_Print(config, sizeof config, "%s%s", path, name);
    RaceSetup_SetVehicleConfig(config, slot);
}

// Rubber banding by difficulty, stronger in the faster classes.
void TuneComputerDriver(i32 slot, u32 engineClass, u32 difficulty) {
    const f32 e = static_cast<f32>(engineClass);
    // Class 0 gives a = 100, b = 20, g = 3; class 2 gives a = 88, b = 24, g = 9.
    const f32 a = 100.0f - 6.0f * e, b = 20.0f + 2.0f * e, g = 3.0f * (e + 1.0f);
    RaceSetup_SetRubberBandDifficulty(slot, difficulty);
    // Each branch sets only the values its mode uses; the rest keep what RaceSetup_Reset gave
    // them. The slow-down time scale here is 9 in class 0 and 27 in class 2.
    if (difficulty == 1) {
        RaceSetup_SetSlowDownSpeed(slot, -0.3f);
        RaceSetup_SetSlowDownTimeScale(slot, 3.0f * g);
    } else if (difficulty == 2) {
        RaceSetup_SetSlowDownSpeed(slot, -0.2f);
        RaceSetup_SetSlowDownTimeScale(slot, 2.0f * g);
        RaceSetup_SetCatchUpSpeed(slot, 1.0f / a);
        RaceSetup_SetCatchUpTimeScale(slot, b);
    } else if (difficulty == 3) {
        // Twice the catch-up values of difficulty 2: in class 0 a speed of 0.02 and a time scale
        // of 40, against 0.01 and 20.
        RaceSetup_SetCatchUpSpeed(slot, 2.0f / a);
        RaceSetup_SetCatchUpTimeScale(slot, 2.0f * b);
    }
}

}  // namespace

void PlayerSelect_DrawComputerCharacters(u8 characters[SELECT_PLAYERS]) {
    for (u32 slot = 0; slot < SELECT_PLAYERS; ++slot) {
        if (characters[slot] != SELECT_NONE) continue;
        u8 k = static_cast<u8>(Crt_Rand() & 7);
        // The start and seven steps cover all eight characters. The other seven slots can hold at
        // most seven of them, so a free one is found: a start of 6 with 6 and 7 held ends at 0.
        for (u32 tries = 1; tries < SELECT_CHARACTERS && HeldByOther(characters, slot, k); ++tries) {
            k = static_cast<u8>((k + 1) % SELECT_CHARACTERS);
        }
        // Stored at once, so that the slots after this one see the character as taken.
        characters[slot] = k;
    }
}

u32 PlayerSelect_GameType(i32 choice) { return GameTypeOfChoice(choice); }

void PlayerSelect_WriteVehicleConfig(u32 slot, u32 engineClass) {
    if (const GameContext* context = Game_GetContext()) WriteVehicleConfig(context, slot, engineClass);
}

void PlayerSelect_TuneComputerDriver(i32 slot, u32 engineClass, u32 difficulty) {
    TuneComputerDriver(slot, engineClass, difficulty);
}

u32 PlayerSelect_PadsInUse() {
    u32 pads = 0;
    for (i32 p = 0; p < static_cast<i32>(PAD_COUNT); ++p) pads += Pad_GetDevice(p) != nullptr;
    return pads ? pads : 1;
}

// The order matters: the reset comes first because it wipes the set-up, then the joined players
// take their slots, then the remaining slots turn into computer drivers and draw characters, and
// only then are the configurations written from those results. Without a context or a state
// nothing is touched, not even the old set-up.
void PlayerSelect_Commit(const PlayerSelectState* state, u32 screen) {
    GameContext* context = Game_GetContext();
    if (!context || !state) return;
    RaceSetup_Reset();
    // The reset cleared the class the Engine screen stored; the karts below
    // come from its folder, so the race must see it too.
    const u32 engineClass = Screen_GetEngineClass();
    RaceSetup_SetEngineClass(static_cast<i32>(engineClass));
    RaceSetup_SetGameType(GameTypeOfChoice(Screen_GetResult(SCREEN_PLAYGAME)));

    for (u32 slot = 0; slot < GAME_RACE_SLOTS; ++slot) context->slotComputer[slot] = 1;
    for (u32 slot = 0; slot < SELECT_PLAYERS; ++slot) {
        context->playerPad[slot] = SELECT_NONE;
        context->playerEntry[slot] = SELECT_NONE;
    }
    // Joined players are packed into the lowest slots: if only players 1 and 3 joined, they race
    // in slots 0 and 1.
    u32 next = 0;
    for (u32 p = 0; p < SELECT_PLAYERS; ++p) {
        const PlayerSelectPlayer& player = state->players[p];
        if (p < GAME_PLAYERS) context->padLocks[p] = static_cast<u8>(player.notJoined ? 1 : 0);
        if (player.notJoined) continue;
        context->slotComputer[next] = 0;
        context->playerPad[next] = player.pad;
        // A character of -1 turns into 255 here, so the draw below picks one for that player too.
        context->playerEntry[next] = static_cast<u8>(player.character);
        ++next;
    }
    for (u32 slot = 0; slot < SELECT_PLAYERS; ++slot) {
        // A joined player without a pad, or one packed into slot 4 or later, also ends up as a
        // computer driver.
        const bool computer = slot >= kHumanSlots || context->playerPad[slot] == SELECT_NONE;
        RaceSetup_SetComputerDriven(computer ? 1 : 0, static_cast<i32>(slot));
        if (computer) {
            // Clears a choice such a player may have left, so that the slot takes part in the
            // draw.
            context->playerEntry[slot] = SELECT_NONE;
            context->slotComputer[slot] = 1;
        }
    }
    // Runs after the human choices are in place, so the computer drivers keep off them.
    PlayerSelect_DrawComputerCharacters(context->playerEntry);

    Game_SetViewCount(state->joinedCount);
    // The second screen leaves the vehicle and lap counts as they stand, and below it writes all
    // eight configurations without any tuning.
    if (screen == PLAYERSELECT_FIRST) {
        Game_SetVehicleCount(kFieldSize);
        Game_SetLapCount(kLaps);
    }
    const u32 difficulty = Game_GetDifficulty();
    for (u32 slot = 0; slot < SELECT_PLAYERS; ++slot) {
        if (screen == PLAYERSELECT_FIRST && slot >= Game_GetVehicleCount()) {
            RaceSetup_SetVehicleConfig("NONE", slot);
            continue;
        }
        WriteVehicleConfig(context, slot, engineClass);
        // Human slots are given the tuning as well; there is no test for a computer driver here.
        if (screen == PLAYERSELECT_FIRST) TuneComputerDriver(static_cast<i32>(slot), engineClass, difficulty);
    }
}
