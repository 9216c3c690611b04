#pragma once
// Scenery object types placed in track scenes by object description:
// ambient sound emitters, boulders that roll when their trigger fires,
// debris prototypes from which flying pieces are spawned, generic props
// that can be knocked over, and ground patches that tell a kart about the
// surface under it.
#include "base/types.h"
#include "engine/objects/vector.h"

struct GameObject;
struct ObjectParams;
struct Sprite3d;

void AmbientSoundFX_Register();
void Boulder_Register();
void Debris_Register();
void GenericObject_Register();
void Ground_Register();

void AmbientSoundFX_Constructor(GameObject* object, ObjectParams* params);
void Boulder_Constructor(GameObject* object, ObjectParams* params);
void Debris_Constructor(GameObject* object, ObjectParams* params);
void GenericObject_Constructor(GameObject* object, ObjectParams* params);
void Ground_Constructor(GameObject* object, ObjectParams* params);

// Ground kinds: 0 normal, 1 slow (grass, sand), 2 out of bounds.
enum GroundKind : u32 { GROUND_NORMAL = 0, GROUND_SLOW = 1, GROUND_OUT_OF_BOUNDS = 2 };

u32 Ground_IsGround(const GameObject* object);
u32 Ground_GetKind(const GameObject* object);
f32 Ground_GetSpeedFactor(const GameObject* object);
// 1.0 for anything that is not a ground object.
f32 Ground_GetGrip(const GameObject* object);
// Null for a non-ground object.
Sprite3d* Ground_GetSprite(const GameObject* object);
void Ground_GetEffectValues(const GameObject* object, u32* a, u32* b, u32* c);

u32 GenericObject_IsGeneric(const GameObject* object);
// Back on its spawn place at rest (race restart).
void GenericObject_Reset(GameObject* object);

// A flying piece made from the debris prototype at the position, facing
// along the two vectors, with the angular velocity; null when none can be
// made.
GameObject* Debris_Spawn(GameObject* prototype, const Vector3d* position, const Vector3d* up, const Vector3d* at,
                         u32 unused, const Vector3d* angularVelocity);
