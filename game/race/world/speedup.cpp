/*
 * Extends a kart's turbo when it drives into a pad placed as a phantom. Registration ties the
 * callback names to these functions; once a pad is placed, all its work happens in the collision
 * callback.
 */
#include "game/race/world/speedup.h"

#include "engine/objects/collisionevents.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/platform/soundbank.h"
#include "engine/scene/sceneobjects.h"
#include "game/race/emptyhooks.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckspeech.h"
#include "game/race/world/worldobject.h"

void SpeedUp_Register() {
    Callback_Register("SpeedUp_Constructor", SpeedUp_Constructor);
    // A pad keeps no record and no per-frame state, so destruction and update have nothing to do.
    Callback_Register("SpeedUp_Destructor", static_cast<ObjectDestructor>(NoOperation));
    Callback_Register("SpeedUp_Update", static_cast<ObjectUpdate>(NoOperation));
    Callback_Register("SpeedUp_Collision", SpeedUp_Collision);
}

void SpeedUp_Constructor(GameObject* object, ObjectParams*) { WorldObject_PlaceAsPhantom(object); }

void SpeedUp_Collision(GameObject*, GameObject* other, u32) {
    // Sub-kind 1 is a kart leaving, so the boost comes once per entry.
    if (!Truck_IsTruck(other) || Object_GetCollisionKind() != COLLISION_PHANTOM || Object_GetCollisionSubKind() != 0) return;
    Truck_SayPower(other, 0);
    // Adds to the time left: 0.5 s becomes 1.5 s.
    Truck_SetTurboTime(other, Truck_GetTurboTime(other) + SPEEDUP_TURBO_SECONDS);
}
