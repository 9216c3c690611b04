#pragma once
// Track configuration and level set-up: the object types and collision
// groups of a level, the karts, and the track's configuration file (section
// "TrackConfig") with its scene, sky, clip distances, gravity, fog and
// weather. While the scene loads, marker nodes become start places, racing-
// line waypoints and fixed camera points.
#include "base/types.h"

#include "engine/core/config.h"
struct FrameNode;
struct MenuSet;
struct BlockPool;
using ObjectPool = BlockPool;
struct PhysicsWorld;
struct WeatherState;

struct TrackSettings {
    char mapFilename[128];
    char configRoot[128];
    char skyDome[128];
    char missionScreens[128];
    char missionSettings[128];
    f32 nearClip;  // 0 when the file gives none
    f32 farClip;
    f32 trackTime;
    u32 farClipPerView;
    u32 hasGravity;
    f32 gravity;
    u32 fogColour;  // 0xAARRGGBB
    f32 fogStart;
    u32 weatherCount;
    char weather[7][32];
};

// Reads the "TrackConfig" section for `views` human views.
void TrackConfig_Read(ConfigFile* cfg, u32 views, TrackSettings* out);
// Switches off every weather kind of the state, then on each kind the
// track's list names (compared without regard to case; an unknown name is
// skipped). A track without a list leaves the weather as it is.
void TrackConfig_ApplyWeather(WeatherState* state, const TrackSettings* track);
// Fog colour from 0..255 components, as 0xAARRGGBB with alpha 0xFF.
u32 TrackConfig_PackFog(f32 r, f32 g, f32 b);

void TruckMain_SetUpCollisionGroups(PhysicsWorld* world);
// The karts and their players; the count of karts a human (or the attract
// demo) drives.
u32 TruckMain_CreateKarts();
// 0 when the file or its scene cannot be read, or the scene leaves nothing
// to drive on under a start place; each failure says why in one line.
u32 TruckMain_LoadTrackConfig(u32 raceIndex, ObjectPool* scenePool);
// The first racer whose start place (from the scene) has no ground under it
// (down to 50 below), or -1.
i32 TrackConfig_FindBareStartPlace();
// Non-zero when the node was a marker (or a left-out collectable): the
// collectables by their base name, the markers by the node's whole name.
u32 TruckMain_SceneNodeHook(FrameNode* node, const char* baseName);
const TrackSettings* TruckMain_GetTrackSettings();
f32 TruckMain_GetNearClip();
f32 TruckMain_GetFarClip();
u32 TruckMain_HasFarClipPerView();
void TruckMain_ApplyFog();
// The sky dome's node (its mesh, when the track names one, attached).
FrameNode* TruckMain_GetSkyFrame();
// The track's mission screens (an in-race menu set), or null.
MenuSet* TruckMain_GetMissionScreens();
// Shows the menu of the mission screens with one item's text set; 0 when
// the track has no such menu.
u32 TruckMain_ShowMissionScreen(const char* menu, const char* item, const char* text);
void TruckMain_FreeMissionScreens();
void TruckMain_FreeSky();
