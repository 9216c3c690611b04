/*
 * Holds the one record that passes between the front end and the race, reached only through the
 * setters and getters here. RaceSetup_Reset comes first, then the front end fills in vehicles,
 * tracks and tuning; the results are read from the same record afterwards. A reset wipes those
 * results too, so they must be used before the next one. Until the first reset the record is all
 * zero, and its paths are empty instead of "NONE".
 */
#include "game/frontend/racesetup.h"

#include <cstring>

#include "base/format.h"

namespace {

// The record's fields in their order, VehicleConfig to ShowPodium, named in
// this code's field style (vehicleConfig ... showPodium).
struct RaceSetup {
    char vehicleConfig[RACESETUP_SLOTS][RACESETUP_PATH_CHARS];
    char trackConfig[RACESETUP_TRACKS][RACESETUP_PATH_CHARS];
    // Only bit 0 is used here, for a computer driver; the setter leaves the other bits alone.
    u32 slotFlags[RACESETUP_SLOTS];
    f32 resultTime[RACESETUP_SLOTS];
    u32 cupPoints[RACESETUP_SLOTS];
    u32 gameType;
    // Indexed by finishing place and holding a slot, the other way round from the arrays near it.
    i32 standingSlot[RACESETUP_SLOTS];
    u32 raceStars;
    u32 cupStars;
    f32 catchUpTimeScale[RACESETUP_SLOTS];
    // The two time bases have no setter, so they keep the values of the reset.
    f32 catchUpTimeBase[RACESETUP_SLOTS];
    f32 catchUpSpeed[RACESETUP_SLOTS];
    f32 slowDownTimeScale[RACESETUP_SLOTS];
    f32 slowDownTimeBase[RACESETUP_SLOTS];
    f32 slowDownSpeed[RACESETUP_SLOTS];
    i32 rubberBandMode[RACESETUP_SLOTS];
    f32 timeLimit;
    f32 moneyTarget;
    u32 engineClass;
    u32 podiumCharacter[RACESETUP_PODIUM_PLACES];
    u32 showPodium;
};

RaceSetup g_setup;
// Handed out for an index out of range. All such reads share this one array, so a caller must not
// write through the pointer.
char g_none[RACESETUP_PATH_CHARS] = "NONE";

// The 64-bit parameter takes signed and unsigned slots alike: -1 stays negative and 4294967295
// stays large, and both are refused.
bool SlotOk(i64 slot) { return slot >= 0 && slot < RACESETUP_SLOTS; }

// A null path is stored as an empty one.
void CopyPath(char* out, const char* path) { Fmt_Copy(out, RACESETUP_PATH_CHARS, path ? path : ""); }

}  // namespace

void RaceSetup_Reset() {
    // Clears flags, results and stars in one go, which works because the record is plain data; the
    // paths and tuning that do not start at 0 must be set after it.
    std::memset(&g_setup, 0, sizeof g_setup);
    for (auto& path : g_setup.vehicleConfig) CopyPath(path, "NONE");
    for (auto& path : g_setup.trackConfig) CopyPath(path, "NONE");
    // All sixteen slots get the tuning, so a slot the front end never tunes still has usable
    // values.
    for (u32 s = 0; s < RACESETUP_SLOTS; ++s) {
        g_setup.catchUpTimeScale[s] = 10.0f;
        g_setup.catchUpTimeBase[s] = 2.0f;
        g_setup.catchUpSpeed[s] = 0.2f;
        g_setup.slowDownTimeScale[s] = 3.0f;
        g_setup.slowDownTimeBase[s] = 0.25f;
        g_setup.slowDownSpeed[s] = -0.2f;
        // Both bits set: slowing down and catching up are allowed.
        g_setup.rubberBandMode[s] = 3;
    }
}

void RaceSetup_SetVehicleConfig(const char* path, u32 slot) {
    if (SlotOk(slot)) CopyPath(g_setup.vehicleConfig[slot], path);
}
// Points into the record itself, so a later set or reset changes the text under a caller who kept
// the pointer.
char* RaceSetup_GetVehicleConfig(u32 slot) { return SlotOk(slot) ? g_setup.vehicleConfig[slot] : g_none; }
void RaceSetup_SetTrackConfig(const char* path, u32 index) {
    if (index < RACESETUP_TRACKS) CopyPath(g_setup.trackConfig[index], path);
}
char* RaceSetup_GetTrackConfig(u32 index) { return index < RACESETUP_TRACKS ? g_setup.trackConfig[index] : g_none; }

// Any value but 0 turns the flag on.
void RaceSetup_SetComputerDriven(i32 on, i32 slot) {
    if (!SlotOk(slot)) return;
    if (on) g_setup.slotFlags[slot] |= 1u;
    else g_setup.slotFlags[slot] &= ~1u;
}
i32 RaceSetup_IsComputerDriven(u32 slot) { return SlotOk(slot) ? static_cast<i32>(g_setup.slotFlags[slot] & 1u) : 0; }

void RaceSetup_SetResultTime(f32 time, i32 slot) {
    if (SlotOk(slot)) g_setup.resultTime[slot] = time;
}
f32 RaceSetup_GetResultTime(i32 slot) { return SlotOk(slot) ? g_setup.resultTime[slot] : 0.0f; }
void RaceSetup_SetCupPoints(u32 points, i32 slot) {
    if (SlotOk(slot)) g_setup.cupPoints[slot] = points;
}
u32 RaceSetup_GetCupPoints(i32 slot) { return SlotOk(slot) ? g_setup.cupPoints[slot] : 0; }
void RaceSetup_SetGameType(u32 type) { g_setup.gameType = type; }
u32 RaceSetup_GetGameType() { return g_setup.gameType; }
void RaceSetup_SetStandingSlot(i32 place, u32 slot) {
    if (SlotOk(place)) g_setup.standingSlot[place] = static_cast<i32>(slot);
}
// A place out of range reads 0, which is also a real slot, and after a reset every place reads
// slot 0.
i32 RaceSetup_GetStandingSlot(i32 place) { return SlotOk(place) ? g_setup.standingSlot[place] : 0; }
void RaceSetup_SetRaceStars(u32 stars) { g_setup.raceStars = stars; }
u32 RaceSetup_GetRaceStars() { return g_setup.raceStars; }
void RaceSetup_SetCupStars(u32 stars) { g_setup.cupStars = stars; }
u32 RaceSetup_GetCupStars() { return g_setup.cupStars; }

f32 RaceSetup_GetCatchUpTimeScale(i32 slot) { return SlotOk(slot) ? g_setup.catchUpTimeScale[slot] : 0.0f; }
f32 RaceSetup_GetCatchUpTimeBase(i32 slot) { return SlotOk(slot) ? g_setup.catchUpTimeBase[slot] : 0.0f; }
f32 RaceSetup_GetCatchUpSpeed(i32 slot) { return SlotOk(slot) ? g_setup.catchUpSpeed[slot] : 0.0f; }
f32 RaceSetup_GetSlowDownTimeScale(i32 slot) { return SlotOk(slot) ? g_setup.slowDownTimeScale[slot] : 0.0f; }
f32 RaceSetup_GetSlowDownTimeBase(i32 slot) { return SlotOk(slot) ? g_setup.slowDownTimeBase[slot] : 0.0f; }
f32 RaceSetup_GetSlowDownSpeed(i32 slot) { return SlotOk(slot) ? g_setup.slowDownSpeed[slot] : 0.0f; }
// The 0 for a slot out of range allows neither slowing down nor catching up.
i32 RaceSetup_GetRubberBandMode(i32 slot) { return SlotOk(slot) ? g_setup.rubberBandMode[slot] : 0; }
void RaceSetup_SetCatchUpTimeScale(i32 slot, f32 value) {
    if (SlotOk(slot)) g_setup.catchUpTimeScale[slot] = value;
}
void RaceSetup_SetCatchUpSpeed(i32 slot, f32 value) {
    if (SlotOk(slot)) g_setup.catchUpSpeed[slot] = value;
}
void RaceSetup_SetSlowDownTimeScale(i32 slot, f32 value) {
    if (SlotOk(slot)) g_setup.slowDownTimeScale[slot] = value;
}
void RaceSetup_SetSlowDownSpeed(i32 slot, f32 value) {
    if (SlotOk(slot)) g_setup.slowDownSpeed[slot] = value;
}
void RaceSetup_SetRubberBandDifficulty(i32 slot, u32 difficulty) {
    // Indexed by difficulty: 1 gives mode 1 (slow down), 2 gives 3 (both bits), 3 gives 2 (catch
    // up). Entry 0 only fills the place, since difficulty 0 is refused below.
    static constexpr i32 kModes[] = {0, 1, 3, 2};
    if (SlotOk(slot) && difficulty >= 1 && difficulty <= 3) g_setup.rubberBandMode[slot] = kModes[difficulty];
}

// Stored without a range check, so -1 would read back as 4294967295; callers pass a class that is
// already valid.
void RaceSetup_SetEngineClass(i32 engineClass) { g_setup.engineClass = static_cast<u32>(engineClass); }
u32 RaceSetup_GetEngineClass() { return g_setup.engineClass; }
void RaceSetup_SetTimeLimit(f32 seconds) { g_setup.timeLimit = seconds; }
f32 RaceSetup_GetTimeLimit() { return g_setup.timeLimit; }
void RaceSetup_SetMoneyTarget(f32 money) { g_setup.moneyTarget = money; }
f32 RaceSetup_GetMoneyTarget() { return g_setup.moneyTarget; }
// Takes a character, not a race slot, in spite of the name.
void RaceSetup_SetPodiumSlot(u32 place, u32 character) {
    if (place < RACESETUP_PODIUM_PLACES) g_setup.podiumCharacter[place] = character;
}
i32 RaceSetup_GetPodiumSlot(u32 place) {
    return place < RACESETUP_PODIUM_PLACES ? static_cast<i32>(g_setup.podiumCharacter[place]) : 0;
}
void RaceSetup_SetShowPodium(u32 flag) { g_setup.showPodium = flag; }
u32 RaceSetup_GetShowPodium() { return g_setup.showPodium; }
