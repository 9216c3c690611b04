/*
 * Keeps one shared record of a track's mission points, respawn points, mission settings and
 * objective slots, and puts the points, objectives and karts on the minimap. A walk over the
 * scene's object pool sorts objects into the two point lists by comparing name hashes. That walk
 * looks up each pick-up's mission in the settings table, so the settings have to be read first or
 * pick-ups are reported as unknown. The lists are reallocated as they grow and freed on each
 * reload, so a pointer handed out from them must not be kept across a reload or shutdown.
 */
#include "game/race/missions.h"

#include <cstdio>

#include "engine/core/blockpool.h"
#include "engine/core/config.h"
#include "engine/core/hash.h"
#include "engine/core/memory.h"
#include "engine/objects/gameobject.h"
#include "game/race/kart/truck.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "game/race/world/hitmode.h"
#include "game/race/world/hud.h"
#include "game/race/world/trigger.h"

namespace {

// The values index both kKindNames and Missions::kinds, so the enum, the names and KIND_COUNT have
// to change together.
enum MissionKind : u32 { KIND_MISSION, KIND_DROPOFF, KIND_DROPOFF_FINAL, KIND_VISIT, KIND_VISIT_FINAL, KIND_RESPAWN };
constexpr const char* kKindNames[] = {"MISSION", "DROPOFF", "DROPOFF_FINAL", "VISIT", "VISIT_FINAL", "RESPAWN"};
constexpr u32 KIND_COUNT = 6;

// Minimap icons.
constexpr u32 ICON_KART = 0;
constexpr u32 ICON_KART_OUT = 1;
constexpr u32 ICON_MISSION_POINT = 2;
constexpr u32 ICON_OBJECTIVE = 3;

struct Missions {
    MissionPoint* missions;
    u32 missionCount;
    GameObject** respawns;
    u32 respawnCount;
    MissionSettings* settings;
    u32 settingsCount;
    // Filled from the first empty slot; a null entry is a free slot, and gaps may appear between
    // used ones.
    GameObject* objectives[MISSION_OBJECTIVES];
    u32 kinds[KIND_COUNT];
};

Missions gMissions = {};

// Appends one entry to a list that grows by one each time; 0 when memory is short.
template <typename T>
u32 Append(T** list, u32* count, const T& entry) {
    // The list starts as null with count 0, so the first entry goes through the same call. Growing
    // may move the block, which makes earlier pointers into the list stale.
    T* grown = static_cast<T*>(Mem_ReallocAligned(*list, 16, static_cast<u32>((*count + 1) * sizeof(T))));
    // The list pointer and count are still untouched here, so the entries gathered so far stay
    // usable.
    if (grown == nullptr) return 0;
    grown[(*count)++] = entry;
    *list = grown;
    return 1;
}

template <typename T>
void FreeList(T** list, u32* count) {
    Mem_FreeAligned(*list);
    *list = nullptr;
    *count = 0;
}

// A hit-mode object's kind is its type; a trigger's the kind it names.
u32 KindOf(GameObject* object) {
    // Having a hit-mode record decides which module is asked; Trigger_GetMissionKind sees just the
    // objects without one.
    return HitMode_GetRecord(object) ? HitMode_GetType(object) : Trigger_GetMissionKind(object);
}

u32 CollectOne(void* block, void*) {
    GameObject* object = static_cast<GameObject*>(block);
    const u32 kind = KindOf(object);
    if (kind == 0) return 0;
    // Only mission and respawn points are listed; an object of a drop-off or visit kind matches
    // neither branch and is passed over.
    if (kind == gMissions.kinds[KIND_MISSION]) {
        Append(&gMissions.missions, &gMissions.missionCount, MissionPoint{object, 0});
        // A pick-up's message 1 holds its mission's name hash, the key of the settings table. The
        // check only reports: the point has already been added and stays in the list.
        if (HitMode_GetRecord(object) && Missions_FindSettings(HitMode_GetMessage(object, 1)) == nullptr)
            std::fprintf(stderr, "missions: a pick-up (\"%s\") names no mission of the track's settings\n",
                         object->name);
    } else if (kind == gMissions.kinds[KIND_RESPAWN]) {
        Append(&gMissions.respawns, &gMissions.respawnCount, object);
    }
    return 0;
}

}  // namespace

f32 MissionSettings_GetAngerPerHit(const MissionSettings* settings) { return settings ? settings->angerPerHit : 0.0f; }

void Missions_Collect() {
    FreeList(&gMissions.missions, &gMissions.missionCount);
    FreeList(&gMissions.respawns, &gMissions.respawnCount);
    // CollectOne compares against these hashes, so they must be filled before the pool is walked.
    for (u32 k = 0; k < KIND_COUNT; ++k) gMissions.kinds[k] = Hash_String(kKindNames[k], 1, 1);
    ObjectPool* pool = TruckMain_GetScenePool();
    if (pool != nullptr) BlockPool_Iterate(pool, CollectOne, nullptr);
}

void Missions_ReadSettings(const char* fileName) {
    FreeList(&gMissions.settings, &gMissions.settingsCount);
    ConfigFile* cfg = fileName ? Cfg_Open(fileName) : nullptr;
    if (cfg == nullptr) return;
    Cfg_SetSection(cfg, nullptr);
    Cfg_SetSubSection(cfg, nullptr);
    for (ConfigNode* node = Cfg_GetFirstChild(cfg, "MissionSettings"); node != nullptr;
         node = Cfg_GetNextSibling(node)) {
        const char* name = Cfg_GetNodeKey(node);
        MissionSettings entry = {Hash_String(name, 1, 1), 0.0f, 0.0f, 0.0f, 0.0f};
        Cfg_SetSection(cfg, "MissionSettings");
        Cfg_SetSubSection(cfg, name);
        Cfg_GetFloat(cfg, "timeAllowed", &entry.timeAllowed);
        Cfg_GetFloat(cfg, "fare", &entry.fare);
        Cfg_GetFloat(cfg, "TimeRemainingTip", &entry.timeRemainingTip);
        Cfg_GetFloat(cfg, "AngerPerHit", &entry.angerPerHit);
        // Reading the entry's values moved the section to this mission; it is cleared again so
        // that the step to the next sibling starts from the same state as the first.
        Cfg_SetSection(cfg, nullptr);
        Cfg_SetSubSection(cfg, nullptr);
        // When memory runs out the entries already read are kept, and the file is still closed
        // below.
        if (!Append(&gMissions.settings, &gMissions.settingsCount, entry)) break;
    }
    Cfg_Close(cfg);
}

// Searches from the front, so of two entries with the same hash the earlier one in the file wins.
const MissionSettings* Missions_FindSettings(u32 nameHash) {
    for (u32 i = 0; i < gMissions.settingsCount; ++i)
        if (gMissions.settings[i].nameHash == nameHash) return &gMissions.settings[i];
    return nullptr;
}

u32 Missions_GetSettingsCount() { return gMissions.settingsCount; }
u32 Missions_GetMissionCount() { return gMissions.missionCount; }
const MissionPoint* Missions_GetMission(u32 i) { return i < gMissions.missionCount ? &gMissions.missions[i] : nullptr; }
void Missions_SetSwitched(u32 i, u32 on) {
    if (i < gMissions.missionCount) gMissions.missions[i].word = on;
}
u32 Missions_GetRespawnCount() { return gMissions.respawnCount; }
GameObject* Missions_GetRespawn(u32 i) { return i < gMissions.respawnCount ? gMissions.respawns[i] : nullptr; }
// Hashes the name afresh instead of reading gMissions.kinds, so the kind functions give the right
// value even before Missions_Collect has run.
u32 Missions_KindMission() { return Hash_String(kKindNames[KIND_MISSION], 1, 1); }
u32 Missions_KindDropOff() { return Hash_String(kKindNames[KIND_DROPOFF], 1, 1); }
u32 Missions_KindDropOffFinal() { return Hash_String(kKindNames[KIND_DROPOFF_FINAL], 1, 1); }
u32 Missions_KindVisit() { return Hash_String(kKindNames[KIND_VISIT], 1, 1); }
u32 Missions_KindVisitFinal() { return Hash_String(kKindNames[KIND_VISIT_FINAL], 1, 1); }

void TruckMain_MissionObjectiveActivated(GameObject* object, void*, const ObjectMessage*) {
    for (GameObject*& slot : gMissions.objectives) {
        if (slot == nullptr) {
            slot = object;
            return;
        }
    }
}

GameObject* Missions_GetObjective(u32 i) { return i < MISSION_OBJECTIVES ? gMissions.objectives[i] : nullptr; }

void Missions_SetObjective(u32 i, GameObject* object) {
    // Storing null frees the slot, and the next activated objective can take it.
    if (i < MISSION_OBJECTIVES) gMissions.objectives[i] = object;
}

void Missions_ClearObjectives() {
    for (GameObject*& slot : gMissions.objectives) slot = nullptr;
}

void Missions_Update() {
    for (u32 i = 0; i < gMissions.missionCount; ++i) {
        GameObject* object = gMissions.missions[i].object;
        // A pick-up shows while it is active; a trigger while a kart stands
        // in it.
        const u32 shown = HitMode_GetRecord(object) ? HitMode_TestState(object, HITMODE_ACTIVE)
                                                    : Trigger_GetState(object) == TRIGGER_SPENT;
        if (shown) Hud_AddMinimapBlip(ICON_MISSION_POINT, object->frame);
    }
    for (GameObject* objective : gMissions.objectives)
        if (objective != nullptr) Hud_AddMinimapMarker(ICON_OBJECTIVE, objective->frame);
    // Every human view's minimap follows its own kart. The documented update
    // hands the minimap slot 0's kart alone; here each view its own, because
    // a split screen's other views would otherwise show player one's
    // surroundings instead of their own.
    u32 view = 0;
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        const PlayerRecord* r = Players_GetRecord(i);
        if (r == nullptr || r->kart == nullptr) continue;
        const u32 out = Truck_IsOut(r->kart);
        Hud_AddMinimapBlip(out ? ICON_KART_OUT : ICON_KART, r->kart->frame);
        if (r->controlFlags & PLAYER_HUMAN_VIEW) {
            if (!out) Hud_TrackMinimapKart(view, r->kart->frame);
            // Counts human views, not players, and advances even when the kart is out so that
            // later views keep their numbers. With a human whose kart is out, a computer player
            // and a second human, the second human still gets view 1.
            ++view;
        }
    }
}

void Missions_Shutdown() {
    FreeList(&gMissions.missions, &gMissions.missionCount);
    FreeList(&gMissions.respawns, &gMissions.respawnCount);
    FreeList(&gMissions.settings, &gMissions.settingsCount);
    Missions_ClearObjectives();
}
