#pragma once
// Object models: a prototype game object built from a description record
// (visual model by kind, body by kind, shadow, physical settings, levels of
// detail), and the choice of each object's level of detail for a viewer.
#include "base/types.h"
#include "engine/objects/gameobject.h"

struct ObjectDescription;

// Null when the pool gives no record.
GameObject* Object_CreatePrototype(ObjectPool* pool, ObjectDescription* description);
// "<base>_LOD0" .. "<base>_LOD4" of the visual model, up to the first that
// does not load.
void Object_LoadLodModels(GameObject* object, ObjectDescription* description);
void Object_UpdateLodPool(ObjectPool* pool, FrameNode* viewer);
void Object_UpdateLod(GameObject* object, const Vector3d* viewer);
