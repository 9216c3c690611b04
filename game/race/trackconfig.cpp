/*
 * Reads a track's configuration into gTrack and builds the level from it: scene, sky, mission
 * screens, lights, gravity, weather and fog. TruckMain_LoadTrackConfig drives the work, and while
 * the scene loads it has TruckMain_SceneNodeHook turn marker nodes into start places, waypoints
 * and camera points. The karts have to be created before that, because start places, weather and
 * fog all go to the player records. Each later load replaces the previous track's settings, sky
 * and screens, which are held in the statics below.
 */
#include "game/race/trackconfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/assets/mesh.h"
#include "engine/assets/meshload.h"
#include "engine/core/config.h"
#include "engine/draw/camera.h"
#include "engine/objects/animpath.h"
#include "engine/objects/framenode.h"
#include "engine/physics/physicsray.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsworld.h"
#include "engine/scene/sceneobjects.h"
#include "game/race/fixedcamera.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckconfig.h"
#include "game/race/missions.h"
#include "game/race/players.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/racingline.h"
#include "game/race/weather.h"
#include "game/race/tracklights.h"
#include "game/race/world/menuset.h"

namespace {

// TrackConfig_Read clears and refills this on each load, so a pointer from
// TruckMain_GetTrackSettings shows the latest track read. A file that cannot be opened leaves the
// earlier values in place.
TrackSettings gTrack;
FrameNode* gSkyFrame = nullptr;
Mesh* gSkyMesh = nullptr;
MenuSet* gMissionScreens = nullptr;


// The collectables (and ammunition) that time trials and qualifying leave
// out.
const char* const kCollectables[] = {"pickup",      "pickup_special", "star",  "dollar2",
                                     "star_silver", "missiles",       "mines", "homing"};

// Both limits are exclusive: start places run from 0 to 15 and cameras from 0 to 99.
constexpr u32 MAX_START_PLACES = 16;
constexpr u32 MAX_FIXED_CAMERAS = 100;

// The decimal number at `offset` in the name (0 when there is none, or when
// the name is shorter).
u32 IndexAt(const char* name, u32 offset) {
    // An offset past the end would read beyond the string. An offset equal to the length lands on
    // the terminator and also gives 0.
    if (std::strlen(name) < offset) return 0;
    u32 value = 0;
    for (const char* c = name + offset; *c >= '0' && *c <= '9'; ++c) {
        value = value * 10 + static_cast<u32>(*c - '0');
        // Stopping here keeps the sum inside 32 bits: the largest value that goes round again is
        // 1000000, which becomes at most 10000009.
        if (value > 1000000) break;  // far past every table
    }
    return value;
}

u32 IndexInRange(const char* name, u32 index, u32 limit) {
    if (index < limit) return 1;
    std::fprintf(stderr, "level: marker \"%s\" has index %u, outside 0..%u; left out\n", name, index, limit - 1);
    return 0;
}

void ReadTrackString(ConfigFile* cfg, const char* key, char* out, u32 capacity) {
    Cfg_GetString(cfg, key, out, capacity);
}

}  // namespace

u32 TrackConfig_PackFog(f32 r, f32 g, f32 b) {
    auto channel = [](f32 v) -> u32 {
        // The negated test also catches NaN, which must not reach the cast. Fractions are cut off,
        // so 127.9 becomes 127.
        if (!(v > 0.0f)) return 0;
        return v >= 255.0f ? 255u : static_cast<u32>(v);
    };
    // For example, 255, 128, 0 packs to 0xFFFF8000.
    return 0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

void TrackConfig_Read(ConfigFile* cfg, u32 views, TrackSettings* out) {
    // Zero marks a value the file did not give: the clip getters replace it with their defaults,
    // and an empty path skips its load.
    std::memset(out, 0, sizeof(*out));
    Cfg_SetSection(cfg, "TrackConfig");
    Cfg_SetSubSection(cfg, nullptr);
    ReadTrackString(cfg, "MapFilename", out->mapFilename, sizeof(out->mapFilename));
    ReadTrackString(cfg, "ConfigRoot", out->configRoot, sizeof(out->configRoot));
    ReadTrackString(cfg, "SkyDome", out->skyDome, sizeof(out->skyDome));
    ReadTrackString(cfg, "MissionScreens", out->missionScreens, sizeof(out->missionScreens));
    ReadTrackString(cfg, "MissionSettings", out->missionSettings, sizeof(out->missionSettings));
    Cfg_GetFloat(cfg, "NearClipDistance", &out->nearClip);
    Cfg_GetFloat(cfg, "FarClipDistance", &out->farClip);
    Cfg_GetFloat(cfg, "TrackTime", &out->trackTime);
    char key[32];
    std::snprintf(key, sizeof(key), "FarClipDistance%u", views);
    // The key for the view count, such as FarClipDistance2 for two views, is read after the plain
    // one so that it wins.
    if (Cfg_GetFloat(cfg, key, &out->farClip)) out->farClipPerView = 1;
    // The result of the read is kept because a gravity of 0 is a valid setting and could not be
    // told from a missing one.
    out->hasGravity = Cfg_GetFloat(cfg, "Gravity", &out->gravity);
    f32 rgb[3] = {0.0f, 0.0f, 0.0f};
    if (Cfg_GetVector3(cfg, "FogColourRGB", rgb)) out->fogColour = TrackConfig_PackFog(rgb[0], rgb[1], rgb[2]);
    out->fogStart = 5.0f;
    Cfg_GetFloat(cfg, "FogStart", &out->fogStart);
    char weather[256] = {};
    if (Cfg_GetString(cfg, "Weather", weather, sizeof(weather))) {
        char* cursor = weather;
        // Splits the list in place. With "rain, snow" the comma becomes a terminator, "rain" is
        // stored, and the next round skips the blank before "snow". An empty entry does not raise
        // the count, so the next name takes its slot. Names are cut to 31 characters, and entries
        // after the seventh are dropped.
        while (out->weatherCount < 7 && *cursor != 0) {
            char* comma = std::strchr(cursor, ',');
            if (comma) *comma = 0;
            while (*cursor == ' ') ++cursor;
            std::snprintf(out->weather[out->weatherCount], sizeof(out->weather[0]), "%.31s", cursor);
            if (out->weather[out->weatherCount][0] != 0) ++out->weatherCount;
            if (!comma) break;
            cursor = comma + 1;
        }
    }
}

// Casts a vertical ray at each start place, so it means something only once the scene's objects
// are in the physics world.
i32 TrackConfig_FindBareStartPlace() {
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        if (!Players_GetRecord(i)->startPlaced) continue;
        const Vector3d& p = Players_GetRecord(i)->startPosition;
        // The ray starts above the marker so that one lying level with the ground, or a little
        // under it, still meets the surface. A place at height 10 is tested from 13 down to -40.
        const f32 above[3] = {p.x, p.y + 3.0f, p.z}, below[3] = {p.x, p.y - 50.0f, p.z};
        f32 point[3], normal[3];
        if (Physics_PickRay(0, above, below, point, normal) == nullptr) return static_cast<i32>(i);
    }
    return -1;
}

void TrackConfig_ApplyWeather(WeatherState* state, const TrackSettings* track) {
    if (state == nullptr || track->weatherCount == 0) return;
    // Everything goes off before the listed kinds go on, so a list holding only unknown names
    // leaves no weather at all.
    for (i32 kind = 0; kind < static_cast<i32>(WEATHER_KINDS); ++kind) Weather_SetTypeEnabled(state, kind, 0);
    for (u32 i = 0; i < track->weatherCount; ++i) {
        const i32 kind = Weather_FindType(state, track->weather[i]);
        if (kind >= 0) Weather_SetTypeEnabled(state, kind, 1);
    }
}

void TruckMain_SetUpCollisionGroups(PhysicsWorld* world) {
    // Each pair is listed once, smaller group first; {2, 2} lets members of group 2 hit each
    // other. Pairs missing here, such as 1 with 1, keep whatever setting the world already has.
    static const u32 kEnabled[][2] = {{1, 2}, {1, 4}, {1, 5}, {2, 2}, {2, 4}, {2, 5}, {2, 6}, {4, 4}, {4, 5}};
    for (const auto& pair : kEnabled) Physics_EnableGroupCollisions(world, pair[0], pair[1]);
    // The loop reaches 7 itself, so members of group 7 do not collide with one another either.
    for (u32 group = 1; group <= 7; ++group) Physics_DisableGroupCollisions(world, 7, group);
}

u32 TruckMain_SceneNodeHook(FrameNode* node, const char* baseName) {
    if (baseName == nullptr) return 0;
    const u32 gameType = RaceSetup_GetGameType();
    if (gameType == GAMETYPE_FREE_DRIVE || gameType == GAMETYPE_TIME_UNLOCK) {
        for (const char* collectable : kCollectables) {
            if (std::strcmp(baseName, collectable) == 0) return 1;
        }
    }
    // Markers carry their index and tuning values past the base name: they
    // are read from the node's whole name.
    char fullName[128];
    // The base name stands in when there is no node or its name cannot be read.
    const char* name = baseName;
    if (node != nullptr && FrameNode_GetName(node, fullName, sizeof(fullName))) name = fullName;
    Vector3d position = {0.0f, 0.0f, 0.0f};
    if (node != nullptr) FrameNode_GetWorldPosition(node, &position);
    u32 consumed = 0;
    if (std::strstr(name, "__TruckPosition")) {
        consumed = 1;
        // 15 is the length of "__TruckPosition", counted from the start of the name, so the marker
        // text has to open it: "__TruckPosition3" gives 3. The offsets 10 and 14 below work the
        // same way. A marker with an index out of range still counts as consumed.
        const u32 index = IndexAt(name, 15);
        if (IndexInRange(name, index, MAX_START_PLACES)) {
            Vector3d at = {0.0f, 0.0f, 1.0f}, up = {0.0f, 1.0f, 0.0f};
            if (node != nullptr) FrameNode_GetWorldAxes(node, &at, &up);
            Players_SetStartPlace(index, &position, &up, &at);
        }
    }
    if (std::strstr(name, "__Waypoint")) {
        consumed = 1;
        RacingLine_AddWaypoint(&position, IndexAt(name, 10), 0, name);
    }
    if (std::strstr(name, "__Fixed_Camera")) {
        consumed = 1;
        const u32 index = IndexAt(name, 14);
        if (IndexInRange(name, index, MAX_FIXED_CAMERAS)) FixedCamera_Add(&position, index);
    }
    return consumed;
}

const TrackSettings* TruckMain_GetTrackSettings() { return &gTrack; }
FrameNode* TruckMain_GetSkyFrame() { return gSkyFrame; }
MenuSet* TruckMain_GetMissionScreens() { return gMissionScreens; }

u32 TruckMain_ShowMissionScreen(const char* menu, const char* item, const char* text) {
    // When the menu is not found, nothing is changed and the screens are not opened.
    if (gMissionScreens == nullptr || !MenuSet_GoToByName(gMissionScreens, menu, 1)) return 0;
    MenuSet_SetItemText(gMissionScreens, menu, item, text);
    MenuSet_SetOpen(gMissionScreens, 1, 1);
    return 1;
}

void TruckMain_FreeMissionScreens() {
    MenuSet_Destroy(gMissionScreens);
    gMissionScreens = nullptr;
}

void TruckMain_FreeSky() {
    // The mesh is taken off the node first, and the two are then freed separately. This can run
    // twice in a row, as when TruckMain_NextRace frees the sky before the load does.
    if (gSkyFrame != nullptr) FrameNode_SetMesh(gSkyFrame, nullptr);
    FrameNode_Destroy(gSkyFrame);
    gSkyFrame = nullptr;
    Mesh_DestroyAndClear(&gSkyMesh);
}
f32 TruckMain_GetNearClip() { return gTrack.nearClip != 0.0f ? gTrack.nearClip : 0.5f; }
f32 TruckMain_GetFarClip() { return gTrack.farClip != 0.0f ? gTrack.farClip : 1000.0f; }
u32 TruckMain_HasFarClipPerView() { return gTrack.farClipPerView; }

void TruckMain_ApplyFog() {
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        ViewCamera* view = Record_GetWord3(Players_GetRecord(i));
        if (view == nullptr) continue;
        // Needs gTrack to be filled, so it follows the configuration read; a restart applies the
        // same values again.
        Camera_SetFog(view, 1, gTrack.fogColour, gTrack.fogStart, 1.0f);
    }
}

u32 TruckMain_CreateKarts() {
    u32 humans = 0;
    for (u32 i = 0; i < Game_GetVehicleCount() && i < PLAYERS_MAX; ++i) {
        u32 kind = PLAYER_HUMAN_VIEW;
        if (Game_GetAttractTime() > 0.0f) {
            kind = PLAYER_ATTRACT;
        } else if (RaceSetup_IsComputerDriven(i)) {
            kind = PLAYER_COMPUTER;
        }
        const u32 human = kind != PLAYER_COMPUTER;
        // Pads are handed out in order to the karts that are not computer driven: with slots
        // human, computer, human the pads are 0, 0, 1. The number sits above the two low bits, so
        // the kind must fit in those.
        const u32 pad = human ? humans : 0;
        const PlayerRecord* record = Players_AddPlayer(RaceSetup_GetVehicleConfig(i), nullptr, i, kind | (pad << 2));
        // People's drivers (and the attract demo's) speak: the kart's name is
        // its character's. The documented set-up loads speech for every
        // racer; here computer drivers have none, because they never speak
        // and the speech ids of slots 4 and up (216 + 16 x slot) would take
        // the crowd's cheers and the level objects' sound ids.
        if (human && record) Truck_LoadSpeech(Truck_GetVehicleName(record->kart), i);
        // Objects on animation paths watch out for the people's karts.
        if (record && !RaceSetup_IsComputerDriven(i) && record->kart) {
            // The test is on the slot and not on the kind, so an attract demo kart in a computer
            // slot is no target.
            AnimPath_SetTarget(i, record->kart);
            AnimPath_AddTargetBody(record->kart->body);
        }
        humans += human;
    }
    Game_SetHumanCount(humans);
    return humans;
}

u32 TruckMain_LoadTrackConfig(u32 raceIndex, ObjectPool* scenePool) {
    const char* name = RaceSetup_GetTrackConfig(raceIndex);
    ConfigFile* cfg = Cfg_Open(name);
    if (cfg == nullptr) {
        std::fprintf(stderr, "level: track configuration \"%s\" cannot be read\n", name);
        return 0;
    }
    // With no views yet, one is assumed, so that the key asked for is FarClipDistance1.
    const u32 views = Players_GetViewCount() ? Players_GetViewCount() : 1;
    TrackConfig_Read(cfg, views, &gTrack);
    Cfg_Close(cfg);
    if (gTrack.mapFilename[0] == 0) {
        std::fprintf(stderr, "level: track configuration \"%s\" names no MapFilename\n", name);
        return 0;
    }
    Progress_SetTrackTime(gTrack.trackTime);
    if (gTrack.hasGravity && Game_GetPhysicsWorld() != nullptr) {
        const f32 gravity[3] = {0.0f, gTrack.gravity, 0.0f};
        Physics_SetGravity(Game_GetPhysicsWorld(), gravity);
    }
    MenuSet_Destroy(gMissionScreens);
    gMissionScreens = gTrack.missionScreens[0] ? MenuSet_Load(gTrack.missionScreens) : nullptr;
    Missions_ReadSettings(gTrack.missionSettings[0] ? gTrack.missionSettings : nullptr);
    // The hook adds waypoints during the scene load, so the line is emptied before it and finished
    // only after.
    RacingLine_Reset();
    Object_SetSceneNodeHook(TruckMain_SceneNodeHook);
    const u32 sceneRead = Object_LoadSceneObjects(gTrack.mapFilename, gTrack.configRoot, scenePool);
    // Cleared before the result is tested, so a failed load does not leave the hook set.
    Object_SetSceneNodeHook(nullptr);
    if (!sceneRead) {
        std::fprintf(stderr, "level: \"%s\" cannot be raced: its scene \"%s\" cannot be read\n", name,
                     gTrack.mapFilename);
        return 0;
    }
    // A scene whose ground object is missing loads, but leaves the karts
    // falling through an empty world: such a track is refused.
    const i32 bare = Game_GetPhysicsWorld() != nullptr ? TrackConfig_FindBareStartPlace() : -1;
    // Without a physics world there is nothing to cast against, and the check is passed over.
    if (bare >= 0) {
        std::fprintf(stderr,
                     "level: \"%s\" cannot be raced: nothing to drive on under start place %d (an object of its "
                     "scene \"%s\" or its description under \"%s\" is missing)\n",
                     name, bare, gTrack.mapFilename, gTrack.configRoot);
        return 0;
    }
    // A scene cut short or empty still reads, as a shorter one: the sample
    // tracks' scenes end with their sun and ambient light, and without them
    // the race would run in the dark over a black void. Such a track is
    // refused.
    if (!TrackLights_Create(gTrack.mapFilename)) {
        // A failed creation can leave its frame and scene behind, and they are released here.
        TrackLights_Free();
        std::fprintf(stderr,
                     "level: \"%s\" cannot be raced: its scene \"%s\" lights nothing (it is empty or cut short)\n",
                     name, gTrack.mapFilename);
        return 0;
    }
    RacingLine_Finish();
    Missions_Collect();
    if (RacingLine_GetCount() == 0) {
        std::fprintf(stderr, "level: \"%s\" has no racing line; racers are ranked by slot\n", gTrack.mapFilename);
    }
    TruckMain_FreeSky();
    // The node is made even when the track names no dome, so the view drawing still gets a frame.
    gSkyFrame = FrameNode_Create(nullptr);
    gSkyMesh = gTrack.skyDome[0] ? Mesh_Load(gTrack.skyDome, 0) : nullptr;
    if (gSkyMesh != nullptr) {
        // The sky is drawn without fog: at its distance fog would hide it.
        Mesh_SetFlags(gSkyMesh, MESH_FOG, 0);
        FrameNode_SetMesh(gSkyFrame, gSkyMesh);
    }
    for (u32 i = 0; i < Players_GetCount(); ++i) TrackConfig_ApplyWeather(Players_GetRecord(i)->weather, &gTrack);
    // The start places came in with the scene, so the players are reset only now.
    Players_Reset(nullptr, nullptr);
    TruckMain_ApplyFog();
    return 1;
}
