#pragma once
// Pickups placed on the track ("PickupObject"): spinning and bobbing items
// that a kart collects by touching them, giving a pickup kind (stars,
// money, turbo...) or a weapon's ammunition, and that come back after their
// respawn time. Parameters: FPVal0 respawn seconds (0: never), S32Val0 the
// kind (negative: random), U32Val0 the amount, StringVal0 the sound,
// BoolVal0 set: no spin (the object's own animation plays instead).
#include "base/types.h"

struct GameObject;
struct ObjectParams;

enum PickupState : u32 {
    PICKUP_ACTIVE = 1,
    PICKUP_COLLECTED = 2,
    PICKUP_FALLING = 3,
    PICKUP_DESTROY = 4,
};

void PickupObject_Register();
u32 PickupObject_IsPickup(GameObject* object);
// Shown and touchable again, at its spawn place.
void PickupObject_Activate(GameObject* object);
void PickupObject_Collect(GameObject* object);
// A star a hit kart dropped: falling until it lands.
void PickupObject_Drop(GameObject* object);
u32 PickupObject_GetAmount(GameObject* object);
// PICKUP_*; 0 for another object. No step of the game asks (a pickup reads
// its own record); tests do.
u32 PickupObject_GetState(GameObject* object);
// The kind a random pickup (S32Val0 negative) gives a kart: the kind it
// holds when it holds one; else a turbo, repair or service, where the kart
// in place (0-based) of count racers gets only a turbo or repair with the
// chance 1 / (count - place): always in last place.
u32 PickupObject_RandomKind(u32 heldKind, u32 place, u32 count);

void PickupObject_Constructor(GameObject* object, ObjectParams* params);
void PickupObject_Update(GameObject* object, f32 seconds);
void PickupObject_Collision(GameObject* object, GameObject* other, u32 side);
