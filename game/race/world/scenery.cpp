/*
 * Helpers for the life of a scenery object: its record is allocated into the user data and freed
 * from there, and its spawn transform is captured at placement so that it can be put back later.
 */
#include "game/race/world/scenery.h"

#include "engine/core/memory.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/scene/sceneobjects.h"
#include "game/race/world/scenery_internal.h"

void* Scenery_NewRecord(GameObject* object, u32 size) {
    void* record = Mem_CallocAligned(size, 16);
    if (record != nullptr) Object_SetUserData(object, record);
    return record;
}

void Scenery_FreeRecord(GameObject* object) {
    if (object == nullptr) return;
    Mem_FreeAligned(Object_GetUserData(object));
    Object_SetUserData(object, nullptr);
}

SpawnTransform Scenery_PlaceAtSpawn(GameObject* object) {
    Object_PlaceAtSpawnFrame(object);
    SpawnTransform spawn = {};
    Object_GetTransform(object, &spawn.position, &spawn.up, &spawn.at);
    return spawn;
}

void Scenery_ReturnToSpawn(GameObject* object, const SpawnTransform* spawn) {
    Object_SetTransform(object, &spawn->position, &spawn->up, &spawn->at);
    // Without this a body that was moving would keep its speed after the move.
    if (object->body != nullptr) Physics_ZeroVelocities(object->body, 0);
}
