#pragma once
// The players table: one record per racer of the race (slot i is vehicle
// slot i), the split-screen viewports, and the ranking along the racing line.
#include "base/types.h"
#include "engine/objects/vector.h"

struct FrameNode;
struct GameObject;
struct ImageQuad;
struct LwsScene;
struct MissionSettings;
struct BlockPool;
using ObjectPool = BlockPool;
struct PlayerCamera;
struct ViewCamera;
struct WeatherState;

constexpr u32 PLAYERS_MAX = 16;

enum PlayerControlFlags : u32 {
    PLAYER_COMPUTER = 1,
    PLAYER_HUMAN_VIEW = 2,
    PLAYER_ATTRACT = 3,  // the computer drives, watched from a view
};

enum PlayerFlagBits : u32 {
    PLAYER_FLAG_0 = 1,
    PLAYER_FLAG_1 = 2,
    PLAYER_HIT_COOLDOWN = 4,
};

struct PlayerRecord {
    GameObject* kart;
    PlayerCamera* camera;  // null for a computer racer
    FrameNode* cameraFrame;
    ViewCamera* viewCamera;
    WeatherState* weather;  // a human view's rain and snow
    f32 fieldOfView;
    u32 slot;
    u32 pad;
    u32 computerDriven;
    u32 controlFlags;
    u32 racePosition;
    f32 viewport[4];  // x, y, width, height as fractions of the screen
    f32 viewportPixels[2];
    u32 introTurn;
    f32 introTurnProgress;
    // The vehicle's own turn at the start, a scene whose camera the view
    // follows until the scene has played (null: the turn round the kart).
    LwsScene* introTurnScene;
    FrameNode* introTurnRoot;  // the scene's space, kept apart from the world
    u32 viewEffects;      // ViewEffectBits
    ImageQuad* viewCopy;  // the view blurred, for the effects the bits select
    f32 visualTime;  // frame time gathered for the kart's next visual update
    ImageQuad* damageFlash;  // red over the view when the kart is hurt (with the game's damage flash)
    Vector3d startPosition;
    Vector3d startAxis1;
    Vector3d startAxis2;
    u32 startPlaced;  // the scene gave this racer a start place
    u32 previousState;
    u32 state;
    f32 money;
    f32 timerA;
    f32 valueB;
    f32 valueC;
    f32 stateTimer;
    f32 anger;
    f32 hitScore;
    f32 valueE;
    u32 flags;
    f32 timeRemaining;
    f32 raceTime;
    u32 deliveries;
    f32 fare, tip, angerPenalty, total;
    const MissionSettings* missionSettings;
    // The nitro bar (0..1; it can be burnt once full), the dirt meter the
    // HUD shows (0..1) and the mission arrow's angle from the view's heading.
    f32 nitroLevel;
    u32 nitroReady;
    f32 dirtMeter;
    u32 arrowOn;
    f32 arrowAngle;
};

using PlayerRenderCallback = void (*)(ViewCamera* camera, FrameNode* root, void* user);

void Players_Create();
void Players_Destroy();
// Null when 16 records exist.
PlayerRecord* Players_AddPlayer(const char* vehicleConfig, GameObject* prebuiltKart, u32 slot, u32 controlFlags);
// Every kart back on its start place, in its place on the grid.
void Players_Reset(PlayerRenderCallback render, void* user);
void Players_Update();
void Players_Rank();
// On the grid, before the race runs: the racers by how far along the grid's
// heading (start place 0's forward axis) each kart stands, the front row
// first, karts within a kart's half length of each other in slot order. The documented ranking gives the grid
// no ranking of its own: the racing line's next waypoint may lie aslant of
// the grid (Glacier), and slot order was used instead, which showed a kart
// pushed back behind another on settling (karts set down on one spot push
// each other apart) as ahead of it.
void Players_RankOnGrid();
PlayerRecord* Players_GetRecord(u32 i);
u32 Players_GetCount();
// The pool the karts are made in. No step of the game asks; tests do.
ObjectPool* Players_GetObjectPool();
u32 Players_GetViewCount();
void Players_SetStartPlace(u32 i, const Vector3d* position, const Vector3d* axis1, const Vector3d* axis2);
void Players_OnHit(PlayerRecord* record, f32 impact);
void Players_StartIntroTurn(PlayerRecord* record);

// One racer as the ranking sees it.
struct PlayerRankEntry {
    PlayerRecord* record;
    i32 progress;
    f32 distance;  // along the road to the next waypoint
};
// Higher progress first; at equal progress the nearer to its next waypoint,
// in slot order at equal distances. Writes each record's race position.
void Players_RankEntries(PlayerRankEntry* entries, u32 count);
// The viewport of human view v of `views`, fractions of the screen.
void Players_ViewportRect(u32 v, u32 views, f32 out[4]);
// The far clip of the views: the track's, shortened for split screens unless
// the track gives one per view count.
f32 Players_ViewFarClip(f32 trackFar, u32 views, u32 perViewCount);

// Whether a kart at `kart` shows in a view from `camera` looking along
// `forward`: within the far clip and not behind the camera.
u32 Players_IsKartInView(const Vector3d* camera, const Vector3d* forward, const Vector3d* kart, f32 farClip);
// Hides (frame flag 8) every other kart that the view of record v cannot
// show; its own kart always shows.
void Players_CullKarts(const PlayerRecord* v, const Vector3d* camera, const Vector3d* forward);

// Typed accessors of a record.
// The record's second and fourth fields, the generic getters of the other
// modules: the player's camera (null for a computer racer) and the view
// camera of the player's viewport (null without one); null for no record.
PlayerCamera* Record_GetWord1(const PlayerRecord* r);
ViewCamera* Record_GetWord3(const PlayerRecord* r);
// The writes the race makes through them: the money and the time remaining
// (kept at or above 0) and the state.
void Player_SetMoney(PlayerRecord* r, f32 v);
void Player_SetTimeRemaining(PlayerRecord* r, f32 v);
// Keeps the old state as the previous one when it changes.
void Player_SetState(PlayerRecord* r, u32 state);
// No step of the game uses the accessors below (the race reads and writes
// these fields on the record itself); tests do. Times and money are kept at
// or above 0, values B and E and the anger within 0..1.
GameObject* Player_GetKart(const PlayerRecord* r);
u32 Player_GetRacePosition(const PlayerRecord* r);
// x, y, width, height as fractions of the screen.
const f32* Player_GetViewport(const PlayerRecord* r);
f32 Player_GetMoney(const PlayerRecord* r);
f32 Player_GetTimerA(const PlayerRecord* r);
void Player_SetTimerA(PlayerRecord* r, f32 v);
f32 Player_GetTimeRemaining(const PlayerRecord* r);
f32 Player_GetRaceTime(const PlayerRecord* r);
void Player_SetRaceTime(PlayerRecord* r, f32 v);
f32 Player_GetValueB(const PlayerRecord* r);
void Player_SetValueB(PlayerRecord* r, f32 v);
f32 Player_GetValueE(const PlayerRecord* r);
void Player_SetValueE(PlayerRecord* r, f32 v);
f32 Player_GetAnger(const PlayerRecord* r);
void Player_SetAnger(PlayerRecord* r, f32 v);
f32 Player_GetValueC(const PlayerRecord* r);
void Player_SetValueC(PlayerRecord* r, f32 v);
f32 Player_GetStateTimer(const PlayerRecord* r);
void Player_SetStateTimer(PlayerRecord* r, f32 v);
f32 Player_GetHitScore(const PlayerRecord* r);
void Player_SetHitScore(PlayerRecord* r, f32 v);
f32 Player_GetFare(const PlayerRecord* r);
void Player_SetFare(PlayerRecord* r, f32 v);
f32 Player_GetTip(const PlayerRecord* r);
void Player_SetTip(PlayerRecord* r, f32 v);
f32 Player_GetAngerPenalty(const PlayerRecord* r);
void Player_SetAngerPenalty(PlayerRecord* r, f32 v);
f32 Player_GetTotal(const PlayerRecord* r);
void Player_SetTotal(PlayerRecord* r, f32 v);
u32 Player_GetDeliveries(const PlayerRecord* r);
void Player_SetDeliveries(PlayerRecord* r, u32 n);
const MissionSettings* Player_GetMissionSettings(const PlayerRecord* r);
void Player_SetMissionSettings(PlayerRecord* r, const MissionSettings* settings);
u32 Player_GetState(const PlayerRecord* r);
u32 Player_GetPreviousState(const PlayerRecord* r);
u32 Player_GetFlag(const PlayerRecord* r, u32 bit);
// Bits past 31 read 0 and are left alone.
void Player_SetFlag(PlayerRecord* r, u32 bit, u32 on);
