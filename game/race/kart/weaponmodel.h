#pragma once
// The shared model of a projectile kind (mines, missiles): one template
// sphere body and one mesh for the race, and the projectile objects made
// from them in the race's dynamic object pool.
#include "base/types.h"
#include "engine/objects/callback.h"
#include "engine/objects/vector.h"

struct AnimInstance;
struct GameObject;
struct Mesh;
struct PhysicsBody;

struct WeaponModel {
    PhysicsBody* body;  // template: mass 1, friction 1, restitution 0
    Mesh* mesh;         // null when the file does not load
};

struct ProjectileType {
    ObjectConstructor constructor;
    ObjectDestructor destructor;
    ObjectUpdate update;
    ObjectCollision collision;
};

void WeaponModel_Load(WeaponModel* model, const char* fileName, f32 radius);
void WeaponModel_Free(WeaponModel* model);

// A projectile in the dynamic pool on a new node under the object root:
// shown by a copy of anim when given, else by a new instance of the mesh;
// its body a clone of the template, in the world at position facing up and
// at, pinned, watched for contacts and kept out of the pick list (rays cast
// from it must not find it). Null when the model or the pool gives none, or
// when the physics world has no room left for another simulated body.
GameObject* WeaponModel_Spawn(const WeaponModel* model, const ProjectileType* type, AnimInstance* anim,
                              const Vector3d* position, const Vector3d* up, const Vector3d* at);
// Stops watching its contacts and destroys it.
void WeaponModel_Destroy(GameObject* projectile);
