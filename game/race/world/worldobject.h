#pragma once
// What the world object types share: placing an object at its spawn node
// as a pinned phantom that rays do not see, and freeing its record.
#include "base/types.h"

struct GameObject;

void WorldObject_PlaceAsPhantom(GameObject* object);
// Frees the object's record (the user-data word).
void WorldObject_FreeRecord(GameObject* object);
