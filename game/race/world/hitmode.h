#pragma once
// Hit-mode objects: the data-driven interactive objects of a track (mission
// points, message pickups, switchable scenery). Each carries a type and an
// identifier, five values, two message hashes for its toucher, a state word
// driven by hits, by messages from other hit-mode objects and by its
// animation, and an optional route scene that it follows while active.
#include "base/types.h"
#include "engine/objects/callback.h"
#include "engine/objects/vector.h"

struct FrameNode;
struct GameObject;
struct LwsScene;
struct ObjectParams;

// State bits.
enum : u32 {
    HITMODE_RESET_PENDING = 1,
    HITMODE_ACTIVE = 2,
    HITMODE_ANIM_CHANGE = 4,
    HITMODE_HIT = 8,
    HITMODE_DONE = 16,
    HITMODE_HITTER_SLOT1 = 32,  // 32 << (slot - 1) for player slots 1..4
    HITMODE_HITTERS = 32 | 64 | 128 | 256,
    HITMODE_SHOWN = 512,
    HITMODE_LATCH = 1024,
    HITMODE_MESSAGES_PENDING = 2048,
    HITMODE_REACTIVATED = 4096,
    HITMODE_ANIM_ENDED = 8192,
    HITMODE_HIDDEN = 16384,
    HITMODE_CLIPPED = 32768,
};

// Behaviour bits, from the description's BoolVals.
enum : u32 {
    HITMODE_SENDS_MESSAGES = 1,
    HITMODE_SEND_AT_ANIM_END = 2,
    HITMODE_HIT_ANIM_THEN_NEXT = 4,
    HITMODE_DONE_PLAYS_LAST = 8,
    HITMODE_MESSAGES_HIDE = 64,
    HITMODE_HIT_SETS_DONE = 512,
    HITMODE_HIT_NEXT_ANIM = 1024,
    HITMODE_DISTANCE_CLIP = 2048,
    HITMODE_TARGET0_GETS_HIT = 4096,  // << i for target i
};

// Event bits.
enum : u32 { HITMODE_EVENT_RESET = 1 };

struct ObjectMessage {
    u32 target;  // identifier hash
    u32 life;    // updates left
    u32 bits;
    u32 on;  // 1 set, 0 clear
    u32 slot;  // the hitter's player slot
};

struct HitModeObject {
    Vector3d homePosition, homeAt, homeUp;
    u32 initialState;
    f32 baseValues[5];
    f32 values[5];  // restored from the base values whenever the object shows
    u32 messages[2];
    u32 type;
    u32 id;
    u32 hitterMask;
    u32 targets[4];
    u32 animMask;
    f32 minHitStrength;
    u32 behaviour;
    u32 state;
    u32 previousState;
    u32 nextAnimation;
    u32 pendingSlot;
    FrameNode* routeNode;
    LwsScene* routeScene;
    FrameNode* routeItem;
    f32 routeStartTime;
    f32 touchRadiusSq;
    f32 reactivationTime;
    f32 reactivationTimer;
    ObjectMessageHandler messageHandler;
};

// Registers the three callbacks and makes the module record when there is
// none (again at each race start, after the previous race freed it).
void HitMode_Register();
// "Configs\HitModeObject.cfg"; also forgets the objects and watchers.
void HitMode_ReadConfig();
void HitMode_ClearLists();
void HitMode_Free();

void HitMode_Constructor(GameObject* object, ObjectParams* params);
void HitMode_Destructor(GameObject* object);
void HitMode_Update(GameObject* object, f32 seconds);

// The record of a hit-mode object, null for any other object.
HitModeObject* HitMode_GetRecord(const GameObject* object);
// 1 when the hit counted (a kart passes strength 0 and hitter bits 0).
u32 HitMode_Hit(GameObject* object, f32 strength, u32 playerSlot, u32 hitterBits);
u32 HitMode_PostMessage(u32 targetId, u32 bits, u32 on, u32 slot);
// The object's messages to its targets, as a registered hit sends them.
void HitMode_SendMessages(GameObject* object, u32 slot);
void HitMode_SetState(GameObject* object, u32 bits, u32 on);
u32 HitMode_TestState(const GameObject* object, u32 bits);
// Shows or hides the object after a change of its state word.
void HitMode_ApplyState(GameObject* object, u32 slot);
u32 HitMode_GetType(const GameObject* object);
u32 HitMode_GetId(const GameObject* object);
// Current value n + 1 (n 0..4).
f32 HitMode_GetValue(const GameObject* object, u32 n);
u32 HitMode_GetMessage(const GameObject* object, u32 n);
void HitMode_AddWatcher(GameObject* object);
void HitMode_RaiseEvent(u32 bits);
// The event bits of the last full pass over the objects (each object reads
// them itself in its update). No step of the game calls this; tests do.
u32 HitMode_GetEvents();
// Objects alive and messages queued. No step of the game asks; tests do.
u32 HitMode_GetObjectCount();
u32 HitMode_GetMessageCount();

// The name hash of a type, identifier or message text (blanks skipped, case
// folded); 0 for an empty text.
u32 HitMode_Hash(const char* text);
