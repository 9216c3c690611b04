#pragma once
// What the world object types share: placing an object at its spawn node
// as a pinned phantom that rays do not see, and the callbacks of types that
// need no destructor or update of their own.
#include "base/types.h"

struct GameObject;

void WorldObject_PlaceAsPhantom(GameObject* object);
// Frees the object's record (the user-data word).
void WorldObject_FreeRecord(GameObject* object);
void WorldObject_NoDestructor(GameObject* object);
void WorldObject_NoUpdate(GameObject* object, f32 seconds);
void WorldObject_NoCollision(GameObject* object, GameObject* other, u32 side);
