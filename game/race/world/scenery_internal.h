#pragma once
// What the scenery object types share: the record allocation and the
// spawn transform.
#include "base/types.h"
#include "engine/objects/vector.h"

struct GameObject;

struct SpawnTransform {
    Vector3d position, up, at;
};

// A zeroed record of `size` bytes in the object's user data; null when
// memory is short.
void* Scenery_NewRecord(GameObject* object, u32 size);
// Frees the object's user data (the destructor of several types).
void Scenery_FreeRecord(GameObject* object);
// The object's transform right after it was placed at its spawn node.
SpawnTransform Scenery_PlaceAtSpawn(GameObject* object);
// Back to the spawn transform, at rest.
void Scenery_ReturnToSpawn(GameObject* object, const SpawnTransform* spawn);
