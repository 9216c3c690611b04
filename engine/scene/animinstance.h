#pragma once
// Animation sets: named tracks, each a LightWave scene played on a node of
// its own, with triggers that fire sounds, particles, flares and rumble at
// times of a track. A set read from an "atf" file is a template; objects play
// instances made from it, which share its names and trigger definitions and
// own their tracks' nodes, scene instances and trigger states. Switching
// tracks can cross-fade the poses over the new track's blend time.
#include "base/types.h"
#include "engine/scene/scene.h"

struct AnimInstance;
struct FrameNode;
struct TriggerStates;

// phase 0 begin, 1 end; since: time since the event; span: the trigger's length.
using AnimTriggerCallback = void (*)(AnimInstance* anim, const char* definition, FrameNode* node, u32 phase,
                                     f32 since, f32 span);
// Asked for a callback of a definition the trigger types do not take.
using AnimTriggerResolver = AnimTriggerCallback (*)(const char* definition);

// Track flags of the file.
enum : u32 { ANIMTRACK_NO_BLEND = 1, ANIMTRACK_LIGHTS = 2 };

struct AnimTrack {
    u32 name;  // offset into trackNames
    FrameNode* node;
    LwsScene* scene;
    u32 value;  // kept from the file
    f32 blendElapsed;
    f32 blendTime;
    i32 blendedFrom;  // -1 none
    u32 noBlend;
    u32 lights;
};

struct AnimTriggerDef {
    u32 definition;  // offset into argStrings
    AnimTriggerCallback callback;
};

struct AnimTrigger {
    FrameNode* node;
    u32 nodeIndex;  // in the track scene's frame table
    u32 track;
    u32 definition;
    f32 start;
    f32 end;
};

struct AnimInstance {
    FrameNode* owner;
    SceneNames trackNames;
    SceneNames argStrings;
    AnimTrack* tracks;
    u32 trackCount;
    i32 current;  // -1 none
    i32 lastUpdated;
    AnimTriggerDef* triggerDefs;
    u32 triggerDefCount;
    TriggerStates* triggerStates;
    AnimTrigger* triggers;
    u32 triggerCount;
    AnimInstance* templateSet;  // null for a template
    u32 references;
    u32 userWord;
    u32 started;
};

void AnimInstance_Init();
void AnimInstance_FreeAll();
BlockPool* AnimInstance_GetPool();
// The cross-fade of track switches (on after start-up).
// No step of the game turns it off; tests switch tracks without the cross-fade.
void AnimInstance_SetBlending(u32 on);

// The set "<name><suffix>" read from its "atf" file in the data cache; null
// when the file does not open. resolver: an AnimTriggerResolver or null (the
// object system keeps it as its animation parameter).
AnimInstance* AnimInstance_Load(const char* name, const char* suffix, FrameNode* owner, void* resolver);
AnimInstance* AnimInstance_Create(AnimInstance* templateSet, FrameNode* owner);
void AnimInstance_Release(AnimInstance* anim);

// 1 when the track (compared without regard to case) is current.
i32 AnimInstance_SetTrack(AnimInstance* anim, const char* name);
// trackCount when n is past the tracks.
i32 AnimInstance_SetAnimation(AnimInstance* anim, u32 n);
// 1 when it switched to another track n and posed it at time 0.
i32 AnimInstance_ChangeAnimation(AnimInstance* anim, u32 n);
void AnimInstance_Update(AnimInstance* anim, f32 time);
// loopMode 0 stops at the end, 1 wraps, others keep the scene's own looping.
// 0 when the end was reached.
i32 AnimInstance_Advance(AnimInstance* anim, f32 dt, u32 loopMode);

i32 AnimInstance_GetAnimation(const AnimInstance* anim);
f32 AnimInstance_GetTime(const AnimInstance* anim);
f32 AnimInstance_GetStartTime(const AnimInstance* anim);
LwsScene* AnimInstance_GetTrack(const AnimInstance* anim);
LwsScene* AnimInstance_GetTrackScene(const AnimInstance* anim, u32 n);
FrameNode* AnimInstance_GetTrackFrame(const AnimInstance* anim, u32 n);
void AnimInstance_SetUserWord(AnimInstance* anim, u32 value);
// The instance's pool of trigger states (null for none). The setter hands
// the pool over as it is: the old one is not freed, and the instance frees
// the one it holds when released. The game lets each instance keep the pool
// it was made with, so only tests swap one.
TriggerStates* AnimInstance_GetTriggerStates(const AnimInstance* anim);
void AnimInstance_SetTriggerStates(AnimInstance* anim, TriggerStates* states);
// The named track's (or the current track's) scene lights on or off.
// No step of the game switches a track's lights; kept as the set's light switch, tests check it.
void AnimInstance_EnableTrackLights(AnimInstance* anim, const char* name, u32 on);

// Length of the node's local translation: a running rumble trigger's
// strength follows it (Triggers_Advance). No sample animation has a rumble
// trigger, so in play nothing reaches it; tests do.
f32 Node_GetDistance(const FrameNode* node);
