#pragma once
// The time-trial replay kart: the player's laps are recorded four times a
// second, and the best lap is replayed by a flickering copy of the kart
// while the next one is driven.
#include "base/types.h"
#include "engine/objects/matrix.h"
#include "engine/physics/vehicle.h"

struct AnimInstance;
struct BlockPool;
struct FrameNode;
struct GameObject;
struct LwsScene;
struct Mesh;
struct ObjectParams;
using ObjectPool = BlockPool;

constexpr u32 LAPREPLAY_SAMPLES = 1200;  // 300 seconds
constexpr f32 LAPREPLAY_SAMPLE_STEP = 0.25f;

enum : u32 {
    LAPREPLAY_LAP_START = 1,  // taken on the frame a lap began
    LAPREPLAY_TURBO = 2,      // the kart's turbo was on
};

struct LapReplaySample {
    f32 time;  // in the lap
    u32 flags;
    i32 animation;
    f32 animationTime;
    Matrix4 kart;
    Matrix4 wheels[4];
};

struct LapReplay {
    FrameNode* frame;
    GameObject* object;  // the replay kart
    GameObject* kart;    // the player's
    LapReplaySample* current;
    LapReplaySample* best;
    f32 bestLapTime;  // 0: none yet
    u32 bestCount;
    u32 currentCount;
    u32 playback;
    u32 restart;
    f32 lapClock;
    f32 countdown;
};

struct LapReplayKart {
    FrameNode* wheels[4];
    Mesh* wheelMeshes[4];
    u32 sampleIndex;
    LapReplay* replay;
    u32 started;
    f32 playbackTime;
    LwsScene* damageSlots[VEHICLE_DAMAGE_ZONES];
    FrameNode* chassis;
};

// Null when the kart has no vehicle or the pool gives no object.
LapReplay* LapReplay_Create(GameObject* kart, ObjectPool* pool);
// Each racing frame, after the karts: records the lap being driven.
void LapReplay_Update(LapReplay* replay);
void LapReplay_Reset(LapReplay* replay);
void LapReplay_Destroy(LapReplay* replay);

void LapReplay_Constructor(GameObject* object, ObjectParams* params);
void LapReplay_Destructor(GameObject* object);
// Plays the best lap back.
void LapReplay_ObjectUpdate(GameObject* object, f32 seconds);
void LapReplay_SetPlaybackTime(GameObject* object, f32 t);
LapReplayKart* LapReplay_GetKart(const GameObject* object);
