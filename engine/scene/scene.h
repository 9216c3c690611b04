#pragma once
// LightWave scenes: loading ".lws" text (or its compiled "lsf" cache) into a
// flat table of items with motion keys, envelopes and bones, building one
// frame node per item and bone, and playing the motion. A loaded scene and
// the instances made from it share the parsed data and own their nodes.
#include "base/types.h"
#include "engine/objects/matrix.h"
#include "engine/objects/vector.h"

struct BlockPool;
struct FrameNode;
struct Light;
struct SkinWeights;
using ResourceCache = BlockPool;

constexpr u32 MOTION_CHANNELS = 9;  // position x y z, heading pitch bank, scale x y z
constexpr u32 MOTIONKEY_COMPLETE = 0x1FF;

// Scene_Load flags.
enum : u32 {
    SCENE_LOAD_LOOP = 1,
    SCENE_LOAD_MESH_OWN_FRAME = 2,  // meshes load with mesh flag 2
    SCENE_LOAD_PASS = 4,            // passed down, no effect
    SCENE_LOAD_NO_CACHE = 8,        // bypass the loaded-scene cache
    SCENE_LOAD_FRAMES_ONLY = 16,    // no meshes, lights or bones
    SCENE_LOAD_MESH_UNCACHED = 32,  // meshes load with mesh flag 1
};

enum : u32 { SCENE_LOOPS = 1 };

// SceneItem kind bits: nulls 1, cameras 3, lights 5, objects 0.
enum : u16 { SCENEITEM_NO_MESH = 1, SCENEITEM_CAMERA = 2, SCENEITEM_LIGHT = 4 };

// SceneBone flags.
enum : u16 { SCENEBONE_ACTIVE = 1, SCENEBONE_SCALE_STRENGTH = 2 };

struct MotionKey {
    f32 value[MOTION_CHANNELS];  // angles in radians
    f32 time;                    // seconds from the scene start
    u32 mask;                    // bit c: channel c was given
};

struct SceneLightDef {
    u32 name;  // offset into the scene's itemNames
    u32 colour;  // 0xAARRGGBB
    i32 type;    // LightWave light type
    f32 intensity;
    f32 range;
    f32 coneAngle;  // degrees
    f32 edgeAngle;  // degrees
    i32 falloff;
};

struct SceneBone {
    u32 index;
    Vector3d pivot;  // negated
    Vector3d pivotRotation;
    Vector3d restPosition;
    Vector3d restDirection;  // radians
    f32 restLength;
    f32 strength;
    MotionKey* keys;
    u16 keyCount;
    u16 flags;
    u32 frameIndex;  // node of the owning object
    u32 boneNumber;  // within its object's skin
    Matrix4 bind;
    u32 weightMapName;  // offset into the scene's weightMapNames
    i32 firstChild;     // bone indexes, -1 for none
    i32 next;
    char* name;  // freed once the bone's node is named
};

struct SceneItem {
    u16 frameIndex;
    u16 kind;
    Vector3d pivot;  // negated
    Vector3d pivotRotation;
    MotionKey* keys;
    f32* dissolveValues;
    f32* dissolveTimes;
    f32* intensityValues;
    f32* intensityTimes;
    u16 keyCount;
    u16 dissolveCount;
    u16 intensityCount;
    i32 firstBone;  // bone index, -1 for none; the others follow by next
    f32 boneFalloff;
    SkinWeights* boneSet;
    SceneLightDef* light;  // light items only
};

// Load time only: the item tree. Indexes are of links (-1 for none).
struct SceneItemLink {
    u32 name;         // offset into itemNames
    i32 instance;     // 0 for the first item of a name and sort, then 1, 2 ...
    i32 ownerLink;    // the object whose bone is the parent
    i32 parentBone;   // bone number in that object, -1 when none
    i32 firstChild;
    i32 nextSibling;
    i32 item;
};

// A growing block of NUL-separated names addressed by byte offset.
struct SceneNames {
    char* text;
    i32 used;
    i32 capacity;
};

struct LwsScene {
    f32 fps;
    f32 length;  // seconds
    f32 startTime;
    char* directory;  // held only during the load
    f32 previousTime;
    f32 currentTime;
    FrameNode** frames;  // items, then bones
    Light** lights;      // one per light item, null where none was made
    u32 ambientColour;
    f32 ambientIntensity;
    SceneItem* items;
    i32 firstCamera;  // -1 when none
    i32 cameraCount;
    i32 firstLight;  // -1 when none
    i32 lightCount;
    SceneItemLink* links;  // freed once the load is complete
    i32 rootLinks;         // first link without a parent
    SceneNames weightMapNames;
    SceneNames itemNames;  // freed once the load is complete
    SceneBone* bones;
    f32 zoomFactor;
    u16 itemCount;
    u16 itemCapacity;
    u16 boneCount;
    u16 spare[2];  // kept and stored as they stand
    LwsScene* previousInGroup;
    LwsScene* nextInGroup;
    u32 flags;
};

void Scene_Init();
void Scene_Shutdown();
BlockPool* Scene_GetPool();
ResourceCache* Scene_GetCache();

// name with or without ".lws"; flags SCENE_LOAD_*. Null when neither the
// cache nor the text can be read.
LwsScene* Scene_Load(const char* name, FrameNode* parentFrame, u32 flags);
// A record sharing the loaded scene's data, with its own nodes, meshes and lights.
LwsScene* Scene_CreateInstance(LwsScene* loaded, FrameNode* parentFrame);
// Frees an instance or a loaded scene; the last of a group frees the shared data.
void Scene_Free(LwsScene* scene);
void Scene_Release(LwsScene** slot);
void Scene_FreeAll();
void Scene_DisableCache();
void Scene_EnableCache();

// The node of the first item named "%s_%.2d" of name and n, or null.
FrameNode* Scene_FindNumberedItem(LwsScene* scene, const char* name, i32 n);
// The scene's length in seconds.
f32 Scene_GetStartTime(const LwsScene* scene);

// Poses the scene at time t; 1 when t is at or past the length.
i32 Scene_SetTime(LwsScene* scene, f32 t);
i32 Scene_AdvanceTime(LwsScene* scene, f32 dt);
f32 Scene_GetTime(const LwsScene* scene);
// The time of key n of the first item with more than one and more than n keys.
void Scene_SetTimeToKey(LwsScene* scene, i32 n);
// Camera item n's node, null past the cameras; fovOut gets 2 atan(1 / zoom).
FrameNode* Scene_GetCamera(LwsScene* scene, i32 n, f32* fovOut);
void Scene_CreateLights(LwsScene* scene);
void Scene_EnableLights(LwsScene* scene, u32 on);

// The compiled cache. boneParents: per bone 0 when it hangs on its object,
// else 1 + the parent bone's index. Read allocates the table (Mem_FreeAligned).
u32 Scene_WriteCache(const LwsScene* scene, const char* cachePath, const u32* boneParents);
u32 Scene_ReadCache(LwsScene* scene, const char* cachePath, u32** boneParents);
