#pragma once
// The race's shared visual effects, read from "EffectsData.cfg" at race
// start: the 3D sprites of karts and weapons, the shield and invincibility
// scenes of every racer slot, the start animation of each view, the
// explosion pool, the star-drop settings and a buffer of short spark lines.
// The module also emits the sparks of scraping karts and the ring burst of a
// collected pickup.
#include "base/types.h"

struct ConfigNode;
using ConfigFile = ConfigNode;
struct FrameNode;
struct GameObject;
struct LineBuffer;
struct Sprite3d;
struct Vector3d;

constexpr u32 EFFECTS_SLOTS = 16;
constexpr u32 EFFECTS_VIEWS = 4;
constexpr u32 EFFECTS_SPARK_LINES = 500;

void Effects_Init();
void Effects_Shutdown();

// The sprite of one "Sprites" entry: "<name>File", "<name>Alpha" (blend
// style) and "<name>Height" (frame height) under the open sub-section. Null
// without a file.
Sprite3d* Effects_LoadSpriteEntry(ConfigFile* cfg, const char* name);

Sprite3d* Effects_GetVehicleSmoke();
Sprite3d* Effects_GetVehicleSmoke2();
Sprite3d* Effects_GetVehicleFlare();
Sprite3d* Effects_GetVehicleShadow();
Sprite3d* Effects_GetMissileSmoke();
Sprite3d* Effects_GetMineFizz();
Sprite3d* Effects_GetSpark();
Sprite3d* Effects_GetDamageSmoke();
Sprite3d* Effects_GetKickup();
Sprite3d* Effects_GetSparkStretch();
// The ring of a collected pickup and of a mine's shock.
Sprite3d* Effects_GetToken();
Sprite3d* Effects_GetHeadLight();
Sprite3d* Effects_GetTailLight();
// "star" unless the data names another pickup.
const char* Effects_GetStarEquivalent();
i32 Effects_GetNumberToDrop();
LineBuffer* Effects_GetLineBuffer();

// The slot's effect node (the kart attaches it when the effect starts).
FrameNode* Effects_GetShieldNode(u32 slot);
FrameNode* Effects_GetInvincibleNode(u32 slot);
void Effects_HideShield(u32 slot);
void Effects_HideInvincible(u32 slot);

// The effects' own random numbers, so that how smoke and sparks look never
// shifts the race's shared random choices (computer drivers, respawns).
f32 Effects_RandomSigned();  // -1..1
f32 Effects_RandomRange(f32 a, f32 b);
// 0..32767.
u32 Effects_Rand();
// A race start replays the same sequence.
void Effects_SeedRandom(u32 seed);

// Sixteen streaks fanning out and falling from a collected pickup; colour
// components 0..1.
void Effects_RingBurst(const Vector3d* position, f32 r, f32 g, f32 b, f32 a);
// A flat ring of light spreading out over the ground from a blast.
void Effects_ShockRing(const Vector3d* position);
// Twelve sparks bouncing off the kart's ground, with short spark lines.
void Effects_SparkBurst(GameObject* kart, const Vector3d* point);
// The same in a callback's shape; returns 0. No step of the game calls it
// (a scrape calls Effects_SparkBurst); tests do.
u32 Effects_SparkBurstCallback(GameObject* kart, const Vector3d* point);

// Racing frames: effect scenes and spark lines by the game's frame time.
void Effects_Update();
// A view's render: the spark lines and tracers of the frame. Every view
// draws the same lines; Effects_ClearSparkLines empties them once all views
// are drawn.
void Effects_DrawSparkLines();
void Effects_ClearSparkLines();
// Every frame: each racer's head and tail lights.
void Effects_DrawLights();

// The start animation of a view: attached under parent, advanced by the
// game's frame time; 1 on the frame it ends (then detached and rewound). A
// missing animation counts as ended.
u32 Effects_StartAnimStep(FrameNode* parent, u32 view);
void Effects_StartAnimAttach(FrameNode* parent, u32 view);
// Before the race: only this view's animation under parent.
void Effects_StartAnimShowOnly(FrameNode* parent, u32 view);
// A restart: effect nodes detached and every effect and start animation
// rewound.
void Effects_Reset();
