/*
 * Defines the one record that effects.cpp fills and effectsburst.cpp reads, adding spark lines to
 * it. Sprites are found by enum slot, and nodes and scenes by racer slot or view.
 */
#pragma once
// The effects record, shared by the module's files.
#include "base/types.h"
#include "engine/objects/vector.h"
#include "game/race/world/effects.h"

struct LwsScene;

// The values are indices into EffectsRecord::sprites. EFFECTS_SPRITES is the array's size, so it
// has to stay one above the highest slot.
enum EffectsSprite : u32 {
    SPRITE_VEHICLE_SMOKE = 0,
    SPRITE_VEHICLE_SMOKE2 = 1,
    SPRITE_VEHICLE_FLARE = 2,
    SPRITE_VEHICLE_SHADOW = 3,
    SPRITE_MISSILE_SMOKE = 4,
    SPRITE_MISSILE_FLARE = 5,
    SPRITE_HOMING_SMOKE = 6,
    SPRITE_HOMING_FLARE = 7,
    SPRITE_HOMING_CROSSHAIR = 8,
    SPRITE_HOMING_TARGET = 9,
    SPRITE_MINE_FIZZ = 10,
    SPRITE_SPARK = 11,
    SPRITE_DAMAGE_SMOKE = 12,
    SPRITE_KICKUP = 13,
    SPRITE_SPARK_STRETCH = 14,
    SPRITE_PICKUP = 15,
    SPRITE_TOKEN = 16,
    SPRITE_HEAD_LIGHT = 17,
    SPRITE_TAIL_LIGHT = 18,
    EFFECTS_SPRITES = 19,
};

constexpr u32 EFFECTS_DIRECTIONS = 16;
constexpr u32 STAR_NAME_CAPACITY = 256;

// An entry is in use while timer is above 0; timer counts down in seconds, and fade scales the
// brightness worked out from it.
struct SparkLine {
    f32 timer;
    f32 fade;
    Vector3d start;
    Vector3d end;
};

struct EffectsRecord {
    Sprite3d* sprites[EFFECTS_SPRITES];
    // Node and scene arrays run in parallel: scenes[i] hangs under nodes[i].
    FrameNode* shieldNodes[EFFECTS_SLOTS];
    LwsScene* shieldScenes[EFFECTS_SLOTS];
    FrameNode* invincibleNodes[EFFECTS_SLOTS];
    LwsScene* invincibleScenes[EFFECTS_SLOTS];
    Vector3d directions[EFFECTS_DIRECTIONS];
    FrameNode* startNodes[EFFECTS_VIEWS];
    LwsScene* startScenes[EFFECTS_VIEWS];
    LineBuffer* lines;
    SparkLine sparks[EFFECTS_SPARK_LINES];
    char starEquivalent[STAR_NAME_CAPACITY];
    i32 numberToDrop;
};

// Null outside a race.
EffectsRecord* Effects_GetRecord();
// Into the first free entry; with every entry in use nothing is added.
void Effects_AddSparkLine(f32 timer, f32 fade, const Vector3d* start, const Vector3d* end);
