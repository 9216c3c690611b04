#pragma once
// Trigger volumes ("Trigger") that fire once per entry of a kart, and
// animations started by a trigger ("TriggerableAnim", placed in the scene
// as a child of its trigger). Trigger parameters: S32Val0 0 fires on every
// entry, n > 0 on the first n entries of the race, n < 0 on one entry in
// -n at random; FPVal0 the speed a kart must exceed; StringVal0 the mission
// kind of a trigger that is a mission point ("MISSION", "DROPOFF", ...).
#include "base/types.h"

struct GameObject;
struct ObjectParams;

enum TriggerState : u32 {
    TRIGGER_ARMED = 0,
    TRIGGER_FIRED = 1,  // seen by others for one frame
    TRIGGER_SPENT = 2,  // until the kart leaves
    TRIGGER_LEAVING = 3,
};

enum TriggerableAnimState : u32 {
    TRIGGERED_WAITING = 0,
    TRIGGERED_PLAYING = 1,
    TRIGGERED_FINISHED = 2,
};

void Trigger_Register();
void TriggerableAnim_Register();
// The trigger's state; 0 for an object that is not a trigger.
u32 Trigger_GetState(GameObject* object);
// The Hash_String (blanks skipped, case folded) of the mission kind its
// description names; 0 for none or for an object that is not a trigger.
u32 Trigger_GetMissionKind(GameObject* object);
// Whether a kart at speed entering the armed trigger fires it (counting the
// firings of a limited trigger).
u32 Trigger_MayFire(GameObject* trigger, f32 speed);

void Trigger_Constructor(GameObject* object, ObjectParams* params);
void Trigger_Update(GameObject* object, f32 seconds);
void Trigger_Collision(GameObject* object, GameObject* other, u32 side);
void TriggerableAnim_Constructor(GameObject* object, ObjectParams* params);
void TriggerableAnim_Update(GameObject* object, f32 seconds);
