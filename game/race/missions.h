#pragma once
// Mission points and mission settings of a track: the scene's mission and
// respawn points, the fares and time limits of its missions, the ten
// objective slots that triggers fill, and the minimap's blips of each frame.
#include "base/types.h"

struct GameObject;
struct ObjectMessage;

constexpr u32 MISSION_OBJECTIVES = 10;

// One mission of the settings file.
struct MissionSettings {
    u32 nameHash;  // the sub-section's name, blanks skipped, case folded
    f32 timeAllowed;
    f32 fare;
    f32 timeRemainingTip;
    f32 angerPerHit;
};

// One collected mission point.
struct MissionPoint {
    GameObject* object;
    u32 word;  // 1 while a taxi's pick-up has switched the point off
};

// The anger a hit adds to a passenger; 0 without settings.
f32 MissionSettings_GetAngerPerHit(const MissionSettings* settings);

// Collects the mission and respawn points of the scene's object pool: the
// hit-mode objects and triggers whose type names a kind. A pick-up whose
// mission the settings lack is reported.
void Missions_Collect();
// Reads section "MissionSettings" of the file; a file that does not open
// leaves an empty table.
void Missions_ReadSettings(const char* fileName);
// Null when no entry has the hash.
const MissionSettings* Missions_FindSettings(u32 nameHash);
// Entries of the settings table. No step of the game asks; tests do.
u32 Missions_GetSettingsCount();
u32 Missions_GetMissionCount();
const MissionPoint* Missions_GetMission(u32 i);
void Missions_SetSwitched(u32 i, u32 on);
u32 Missions_GetRespawnCount();
GameObject* Missions_GetRespawn(u32 i);
// The kinds' name hashes.
u32 Missions_KindMission();
u32 Missions_KindDropOff();
u32 Missions_KindDropOffFinal();
u32 Missions_KindVisit();
u32 Missions_KindVisitFinal();

// The named message handler that activates an objective: the object takes
// the first empty objective slot; with all ten full it is dropped.
void TruckMain_MissionObjectiveActivated(GameObject* object, void* record, const ObjectMessage* message);
GameObject* Missions_GetObjective(u32 i);
void Missions_SetObjective(u32 i, GameObject* object);
void Missions_ClearObjectives();

// Once a racing frame: the mission points, objectives and karts onto the
// minimap.
void Missions_Update();
// Frees the lists and the table and clears the objectives.
void Missions_Shutdown();
