/*
 * Runs trigger volumes as a small state machine and lets animations follow it. A kart's collision
 * moves a trigger to FIRED or LEAVING, and Trigger_Update later settles those into SPENT or ARMED.
 * Animations are not notified: each polls its trigger's state from its own update, so FIRED has to
 * last long enough to be seen. Both kinds keep their state in a record hung on the object's
 * userData.
 */
#include "game/race/world/trigger.h"

#include <climits>

#include "base/crand.h"
#include "engine/core/hash.h"
#include "engine/core/memory.h"
#include "engine/objects/collisionevents.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/scene/sceneobjects.h"
#include "game/frontend/gamestate.h"
#include "game/race/emptyhooks.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/world/worldobject.h"

namespace {

struct Trigger {
    u32 state;
    // 0 until the first update after a change to FIRED or LEAVING, then 1.
    u32 counter;
    i32 limit;  // S32Val0
    // Entries already granted; counted only when limit is positive.
    u32 fired;
    f32 minimumSpeed;
    u32 missionKind;
};

struct TriggerableAnim {
    u32 state;
    GameObject* trigger;
};

// The update callback identifies a trigger, so userData is cast only for objects whose record is a
// Trigger. Null objects and other kinds give null.
Trigger* TriggerOf(GameObject* object) {
    return object && object->update == Trigger_Update ? static_cast<Trigger*>(object->userData) : nullptr;
}

TriggerableAnim* AnimOf(GameObject* object) {
    return object && object->constructor == TriggerableAnim_Constructor
               ? static_cast<TriggerableAnim*>(object->userData)
               : nullptr;
}

}  // namespace

void Trigger_Register() {
    Callback_Register("Trigger_Constructor", Trigger_Constructor);
    Callback_Register("Trigger_Destructor", WorldObject_FreeRecord);
    Callback_Register("Trigger_Update", Trigger_Update);
    Callback_Register("Trigger_Collision", Trigger_Collision);
}

void TriggerableAnim_Register() {
    Callback_Register("TriggerableAnim_Constructor", TriggerableAnim_Constructor);
    Callback_Register("TriggerableAnim_Destructor", WorldObject_FreeRecord);
    Callback_Register("TriggerableAnim_Update", TriggerableAnim_Update);
    Callback_Register("TriggerableAnim_Collision", static_cast<ObjectCollision>(NoOperation));
}

u32 Trigger_GetState(GameObject* object) {
    const Trigger* trigger = TriggerOf(object);
    return trigger ? trigger->state : 0;
}

u32 Trigger_GetMissionKind(GameObject* object) {
    const Trigger* trigger = TriggerOf(object);
    return trigger ? trigger->missionKind : 0;
}

// Not a pure query: with a positive limit each success uses up one firing, so call it once per
// entry.
u32 Trigger_MayFire(GameObject* object, f32 speed) {
    Trigger* trigger = TriggerOf(object);
    // The speed must be strictly greater, and the negated test also turns away a NaN speed.
    if (!trigger || trigger->state != TRIGGER_ARMED || !(speed > trigger->minimumSpeed)) return 0;
    const i32 n = trigger->limit;
    if (n == 0) return 1;
    // With -4 one entry in four fires on average; with -1 each one does, since any number modulo 1
    // is 0.
    if (n < 0) {
        // Negating INT_MIN would overflow, so it is clamped to INT_MAX.
        const i32 chance = n == INT_MIN ? INT_MAX : -n;
        return Crt_Rand() % chance == 0;
    }
    // With a limit of 3, fired goes 0, 1, 2 and the fourth entry is refused.
    if (trigger->fired >= static_cast<u32>(n)) return 0;
    ++trigger->fired;
    return 1;
}

void Trigger_Constructor(GameObject* object, ObjectParams* params) {
    // State, counter and fired are not set below, so the record has to come zeroed; zero is
    // TRIGGER_ARMED.
    auto* trigger = static_cast<Trigger*>(Mem_CallocAligned(sizeof(Trigger), 16));
    object->userData = trigger;
    if (trigger && params) {
        trigger->limit = params->s32Val[0];
        trigger->minimumSpeed = params->fpVal[0];
        if (params->stringVal[0][0]) trigger->missionKind = Hash_String(params->stringVal[0], 1, 1);
    }
    WorldObject_PlaceAsPhantom(object);
}

void Trigger_Collision(GameObject* object, GameObject* other, u32) {
    Trigger* trigger = TriggerOf(object);
    const TruckData* kart = Truck_GetData(other);
    if (!trigger || !kart || Object_GetCollisionKind() != COLLISION_PHANTOM) return;
    // Leaving is handled whatever the state or speed, so a trigger that did not fire passes
    // through LEAVING too.
    if (Object_GetCollisionSubKind() == 1) {
        trigger->state = TRIGGER_LEAVING;
        trigger->counter = 0;
    } else if (Trigger_MayFire(object, kart->speed)) {
        trigger->state = TRIGGER_FIRED;
        trigger->counter = 0;
    }
}

void Trigger_Update(GameObject* object, f32) {
    Trigger* trigger = TriggerOf(object);
    if (!trigger || (trigger->state != TRIGGER_FIRED && trigger->state != TRIGGER_LEAVING)) return;
    // The first update only marks the state as seen and the second one ends it, so objects updated
    // before or after the trigger both get to observe FIRED.
    if (trigger->counter == 0) {
        trigger->counter = 1;
        return;
    }
    trigger->state = trigger->state == TRIGGER_FIRED ? TRIGGER_SPENT : TRIGGER_ARMED;
}

void TriggerableAnim_Constructor(GameObject* object, ObjectParams*) {
    auto* anim = static_cast<TriggerableAnim*>(Mem_CallocAligned(sizeof(TriggerableAnim), 16));
    object->userData = anim;
    FrameNode* spawn = Object_GetSpawnFrame();
    FrameNode* parent = spawn ? FrameNode_GetParent(spawn) : nullptr;
    // The parent's owner may be null or no trigger at all; Trigger_GetState then reads 0, and the
    // animation stays waiting.
    if (anim && parent) anim->trigger = parent->owner;
    Object_PlaceAtSpawnFrame(object);
}

void TriggerableAnim_Update(GameObject* object, f32) {
    TriggerableAnim* anim = AnimOf(object);
    if (!anim) return;
    switch (anim->state) {
    case TRIGGERED_WAITING:
        // A firing is noticed only while waiting; one that comes during playback does not restart
        // the animation.
        if (Trigger_GetState(anim->trigger) == TRIGGER_FIRED) anim->state = TRIGGERED_PLAYING;
        break;
    case TRIGGERED_PLAYING:
        if (Object_AdvanceAnimation(object, Game_GetFrameTime())) anim->state = TRIGGERED_FINISHED;
        break;
    default:
        // Rewinds only once the trigger is armed again, so the last pose holds while the kart is
        // still inside.
        if (Trigger_GetState(anim->trigger) == TRIGGER_ARMED) {
            Object_SetAnimationTime(object, 0.0f);
            anim->state = TRIGGERED_WAITING;
        }
        break;
    }
}
