#pragma once
// The four trigger types of animation sets: sounds, particles, flares and
// rumble. A definition string "&<type>_<effect>,<field>,..." gets one state
// per set (shared by every trigger with that string) and an emitter per
// trigger node while the trigger runs.
#include <vector>

#include "base/types.h"
#include "engine/objects/vector.h"

struct AnimInstance;
struct FrameNode;
struct Sound;
struct Sprite3d;

constexpr u32 TRIGGER_TYPE_COUNT = 4;
enum : u32 { TRIGGER_SOUND = 0, TRIGGER_PARTICLE = 1, TRIGGER_FLARE = 2, TRIGGER_RUMBLE = 3 };

// Sound trigger flags.
enum : u32 {
    TRIGGER_LOOPING = 1,
    TRIGGER_VOLUME_BY_SPEED = 2,
    TRIGGER_PITCH_BY_SPEED = 4,
    TRIGGER_2D = 8,
    TRIGGER_LARGE = 16,
};

constexpr u32 TRIGGER_MAX_SOUNDS = 5;

enum class TriggerEffect { None, Smoke, Spinkle, Flame };

// A trigger running at one node.
struct TriggerEmitter {
    const FrameNode* node;
    bool active;
    bool started;  // the sound was started
    bool looping;
    Sound* playing;
    FrameNode* position;  // null: a 2D sound
    f32 rumble;
    Vector3d lastPosition;
    bool moved;  // lastPosition holds a position
    f32 speed;
    f32 volume;
    f32 pitch;
};

// One definition string of a set.
struct TriggerState {
    u32 hash;  // Hash_String of the definition
    u32 type;
    u32 flags;
    Sound* sounds[TRIGGER_MAX_SOUNDS];
    u32 soundCount;
    f32 ranges[3][2];
    Sprite3d* sprite;
    TriggerEffect effect;
    u32 effectHash;
    f32 flareSize;
    f32 rumble[4];  // strength, then the extended values
    bool rumbleExtended;
    std::vector<TriggerEmitter> emitters;
};

struct TriggerStates {
    std::vector<TriggerState> states;
};

void Triggers_Init();
// The type index of a definition, or -1.
i32 Triggers_GetType(const char* definition);
// Makes the definition's state in the set when it is valid: 1, else 0.
u32 Triggers_Parse(AnimInstance* anim, const char* definition);
// The callback of every valid definition.
void Triggers_Callback(AnimInstance* anim, const char* definition, FrameNode* node, u32 phase, f32 since, f32 span);
// An instance's own states: sounds shared, sprites cloned, no emitters.
void Triggers_Copy(const AnimInstance* templateSet, AnimInstance* anim);
void Triggers_Free(AnimInstance* anim);
// Runs every active emitter for one frame.
void Triggers_Advance(AnimInstance* anim, f32 dt);
// The rumble strength of a definition's emitter at a node (0 when none runs).
// No step of the game reads this (no pad is shaken, and no sample animation
// has a rumble trigger); tests do.
f32 Triggers_GetRumble(const AnimInstance* anim, const char* definition, const FrameNode* node);
