#pragma once
// The race set-up: what the front end asks the race to run, and the results
// the race hands back. One record for the whole program.
#include "base/types.h"

constexpr u32 RACESETUP_SLOTS = 16;
constexpr u32 RACESETUP_TRACKS = 25;
constexpr u32 RACESETUP_PATH_CHARS = 260;
constexpr u32 RACESETUP_PODIUM_PLACES = 3;

enum : u32 {
    GAMETYPE_CUP = 0,
    GAMETYPE_FREE_DRIVE = 1,
    GAMETYPE_TIME_UNLOCK = 2,
    GAMETYPE_SINGLE_RACE = 3,
    GAMETYPE_TIME_CHALLENGE = 4,
    GAMETYPE_MONEY_CHALLENGE = 5,
    GAMETYPE_ALTERNATIVE = 6,
};

// Every vehicle and track "NONE", every slot human, every driver's tuning at
// its start values, everything else 0.
void RaceSetup_Reset();

// Paths are cut to 259 characters; a slot or index out of range is ignored
// by the setters and reads as "NONE" (paths) or 0 from the getters.
void RaceSetup_SetVehicleConfig(const char* path, u32 slot);
char* RaceSetup_GetVehicleConfig(u32 slot);
void RaceSetup_SetTrackConfig(const char* path, u32 index);
char* RaceSetup_GetTrackConfig(u32 index);

void RaceSetup_SetComputerDriven(i32 on, i32 slot);
i32 RaceSetup_IsComputerDriven(u32 slot);
void RaceSetup_SetResultTime(f32 time, i32 slot);
f32 RaceSetup_GetResultTime(i32 slot);
void RaceSetup_SetCupPoints(u32 points, i32 slot);
u32 RaceSetup_GetCupPoints(i32 slot);
void RaceSetup_SetGameType(u32 type);
u32 RaceSetup_GetGameType();
void RaceSetup_SetStandingSlot(i32 place, u32 slot);
i32 RaceSetup_GetStandingSlot(i32 place);
void RaceSetup_SetRaceStars(u32 stars);
u32 RaceSetup_GetRaceStars();
void RaceSetup_SetCupStars(u32 stars);
u32 RaceSetup_GetCupStars();

// The computer drivers' rubber banding, per slot.
f32 RaceSetup_GetCatchUpTimeScale(i32 slot);
f32 RaceSetup_GetCatchUpTimeBase(i32 slot);
f32 RaceSetup_GetCatchUpSpeed(i32 slot);
f32 RaceSetup_GetSlowDownTimeScale(i32 slot);
f32 RaceSetup_GetSlowDownTimeBase(i32 slot);
f32 RaceSetup_GetSlowDownSpeed(i32 slot);
// Bit 0: may slow down when ahead of player 0; bit 1: may catch up.
i32 RaceSetup_GetRubberBandMode(i32 slot);
void RaceSetup_SetCatchUpTimeScale(i32 slot, f32 value);
void RaceSetup_SetCatchUpSpeed(i32 slot, f32 value);
void RaceSetup_SetSlowDownTimeScale(i32 slot, f32 value);
void RaceSetup_SetSlowDownSpeed(i32 slot, f32 value);
// Difficulty 1: slow down only; 2: both; 3: catch up only; others: no change.
void RaceSetup_SetRubberBandDifficulty(i32 slot, u32 difficulty);

void RaceSetup_SetEngineClass(i32 engineClass);
u32 RaceSetup_GetEngineClass();
void RaceSetup_SetTimeLimit(f32 seconds);
f32 RaceSetup_GetTimeLimit();
void RaceSetup_SetMoneyTarget(f32 money);
f32 RaceSetup_GetMoneyTarget();
// Places 0..2; others are ignored and read 0.
void RaceSetup_SetPodiumSlot(u32 place, u32 character);
i32 RaceSetup_GetPodiumSlot(u32 place);
void RaceSetup_SetShowPodium(u32 flag);
u32 RaceSetup_GetShowPodium();
