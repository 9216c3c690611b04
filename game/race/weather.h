#pragma once
// Weather around a view: rain or snow falling as short fading line trails,
// splashes where drops reach the viewer's height, an optional sprite per
// drop, a full-screen colour overlay, a looping sound, and lightning with
// thunder for stormy kinds. Six kinds come from "Configs\Weather.cfg"; a
// track enables the kinds it allows and the first view's weather drifts
// between them, cross-fading, while the other views follow it.
#include "base/types.h"
#include "engine/objects/vector.h"

struct FrameNode;
struct ImageQuad;
struct LineBuffer;
struct Sound;
struct Sprite3d;

constexpr u32 WEATHER_KINDS = 7;  // kind 0 is clear weather
constexpr u32 WEATHER_MAX_DROPS = 512;
constexpr u32 WEATHER_LINES = 1536;
constexpr u32 WEATHER_MAX_TRAIL = 16;
constexpr u32 WEATHER_LIGHTNING_SOUNDS = 4;

enum WeatherKind : i32 {
    WEATHER_UNSET = -1,
    WEATHER_CLEAR = 0,
    WEATHER_RAIN_DRIZZLE = 1,
    WEATHER_RAIN_SHOWER = 2,
    WEATHER_RAIN_HEAVY = 3,
    WEATHER_SNOW_LIGHT = 4,
    WEATHER_SNOW_SHOWER = 5,
    WEATHER_SNOW_BLIZZARD = 6,
};

struct WeatherType {
    u32 enabled;
    f32 birthFactor;
    f32 generatorSize;
    f32 generatorHeight;
    f32 particleLife;
    Vector3d windForceExtents;
    f32 windSpeedChange;
    Vector3d constantForce;
    Vector3d randomForceExtents;
    f32 randomSpeed;
    u32 trailCount;  // 1..WEATHER_MAX_TRAIL
    Sprite3d* sprite;
    Sprite3d* hitSprite;
    f32 hitRadius;
    u8 overlayColour[4];  // red, green, blue, alpha
    u32 overlayStyle;     // image blend: 0 alpha, 1 subtractive, 2 additive
    ImageQuad* overlay;   // null: no overlay
    u32 lightning;
    Sound* sound;
    Sound* soundCopy;  // the playing loop
    Sound* lightningSounds[WEATHER_LIGHTNING_SOUNDS];
    u32 lightningSoundCount;
    Vector3d windTarget;
    f32 windTimer;
    f32 lightningTimer;
    f32 flash;  // 1 at a strike, fading at five a second
};

struct WeatherDrop {
    WeatherType* type;
    Vector3d position;
    Vector3d trail[WEATHER_MAX_TRAIL];  // newest first
    f32 trailTimer;
    f32 age;
    f32 birthDistance;  // from the generator's centre
    Vector3d force;
    Vector3d forceTarget;
    f32 forceTimer;
    u32 splashed;
};

struct WeatherState {
    u32 active;
    const char* names[WEATHER_KINDS];  // null for kind 0
    WeatherType* types[WEATHER_KINDS];  // null where the file has no sub-section
    FrameNode* viewer;
    LineBuffer* lines;
    i32 current;
    i32 previous;  // fading out while it differs from current
    f32 transitionDuration;
    f32 transitionLeft;
    f32 changeTimer;
    u32 clearDisabled;  // the track's weather list leaves out the clear sky
    Vector3d wind;
    WeatherDrop drops[WEATHER_MAX_DROPS];
    u32 dropCount;
    Vector3d viewerPosition;
};

WeatherState* Weather_Create(FrameNode* viewerFrame);
void Weather_Destroy(WeatherState* state);
// The kind whose name ("Rain_Heavy") matches without regard to case, or -1.
i32 Weather_FindType(const WeatherState* state, const char* name);
// Kind 0 is the clear sky: a track whose weather list leaves it out (every
// list does, as it has no name) races in its weather from the start and
// never clears.
void Weather_SetTypeEnabled(WeatherState* state, i32 kind, u32 on);
// Null: the main (first) state. During a cross-fade the request only
// shortens it to at most a second.
void Weather_SetType(WeatherState* state, i32 kind, f32 duration);
// From clear weather it stays clear two times in three, else (and always
// when the clear sky is not enabled) a uniformly chosen enabled kind.
i32 Weather_PickRandomType(const WeatherState* state);
void Weather_Update(WeatherState* state, const f32 viewerPosition[3]);
// The lines of the drops, then the overlays over the view's rectangle
// (x, y, width, height in 640 x 480 units; null: the whole screen).
void Weather_Render(WeatherState* state, const f32* rect);
// The first player's weather, which the other views follow. No step of the
// game asks (the weather keeps it itself); tests do.
WeatherState* Weather_GetMain();
// How far the cross-fade has to go: 1 at its start, 0 without one.
f32 Weather_GetFade(const WeatherState* state);
// The spawn budget of a frame of dt seconds.
f32 Weather_SpawnBase(f32 dt);
