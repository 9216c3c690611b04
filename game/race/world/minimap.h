#pragma once
// The minimap: a small 3D view in a corner of a player's screen, its own
// camera over an instance of the level's map scene, with icon meshes at the
// racers, mission points and objectives of the frame's blips.
#include "base/types.h"
#include "engine/core/config.h"
#include "engine/objects/vector.h"

struct FrameNode;
struct LwsScene;
struct ViewCamera;
struct HudBlip;
struct ImageQuad;

constexpr u32 MINIMAP_ICONS = 64;

struct MiniMapCamera {
    ViewCamera* camera;
    u32 lockPosition, lockTarget;
    Vector3d lockedPosition, lockedTarget;
    f32 distanceScaler;
    f32 cameraDistance;
    Vector3d offset;  // unit length
    u32 hasSceneCamera;
    Vector3d scenePosition, sceneAt, sceneUp;
};

struct MiniMap {
    FrameNode* root;
    FrameNode* children[2];
    FrameNode* sceneFrame;
    FrameNode* icons[2][MINIMAP_ICONS];
    LwsScene* scene;
    u32 set;
    f32 iconHeight;
    Vector3d followed;
    f32 travelled;  // smoothed distance moved per frame
    MiniMapCamera view;
    u32 active;
    u32 shown;
    i32 showViewport;
    u32 targetRelative;
    f32 scale;
    f32 zoom;
    f32 position[2], dimension[2];  // 640 x 480 units
    FrameNode* followedNode;
    ImageQuad* backdrop;  // with "ShowViewport": a dark glass panel behind the map
};

// The level's "MiniMap" section: the map scene and the icon meshes.
void MiniMap_LoadLevelData(ConfigFile* cfg);
void MiniMap_FreeLevelData();
u32 MiniMap_IsLoaded();
// From the current section's keys; 1 when made (level data loaded and a
// "Position" given).
u32 MiniMap_Create(MiniMap* minimap, ConfigFile* cfg);
void MiniMap_Destroy(MiniMap* minimap);
// The frame's camera, map and icons, drawn through the minimap's camera.
void MiniMap_Update(MiniMap* minimap, const HudBlip* blips, u32 blipCount);
// The zoom for the blips' markers around the followed position: 0 without
// one.
f32 MiniMap_ZoomFor(const Vector3d* followed, const HudBlip* blips, u32 blipCount);
// The backdrop drawn behind the map when "ShowViewport" asks for one.
void MiniMap_DrawBackdrop(const MiniMap* minimap);
