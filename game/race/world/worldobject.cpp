/*
 * Shared placement and clean-up for world objects, used as the body of their constructors and as
 * their destructor callback.
 */
#include "game/race/world/worldobject.h"

#include "engine/core/memory.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/scene/sceneobjects.h"

void WorldObject_PlaceAsPhantom(GameObject* object) {
    Object_PlaceAtSpawnFrame(object);
    // An object without a physics body is still placed.
    if (!object->body) return;
    Physics_SetPinned(object->body, true);
    Physics_SetPhantom(object->body, true);
    Physics_RemoveFromPickList(object->body);
}

void WorldObject_FreeRecord(GameObject* object) {
    Mem_FreeAligned(object->userData);
    // Cleared so that no stale record pointer stays behind.
    object->userData = nullptr;
}
