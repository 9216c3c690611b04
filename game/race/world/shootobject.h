#pragma once
// Shoot objects ("ShootObject"): targets that break when shot or rammed.
// Parameters: FPVal0 health, FPVal1 the health at which it shows its
// damage, FPVal2 the time of its damaged pose in its scene, StringVal0 the
// LightWave object of its broken body (none: it stays a phantom). Once its
// health is gone it plays the rest of its scene and swaps its body for the
// broken one.
#include "base/types.h"

struct GameObject;
struct ObjectParams;

enum ShootObjectState : u32 {
    SHOOT_INTACT = 0,
    SHOOT_DAMAGED = 1,
    SHOOT_BREAKING = 2,
    SHOOT_BROKEN = 3,
};

void ShootObject_Register();
u32 ShootObject_IsShootObject(GameObject* object);
// The race restart: whole again, on its spawn place.
void ShootObject_Reset(GameObject* object);
// A round of the machine gun.
void ShootObject_Hit(GameObject* object, f32 damage);
// SHOOT_*, and the health left; 0 for another object. No step of the game
// asks (a shoot object reads its own record); tests do.
u32 ShootObject_GetState(GameObject* object);
f32 ShootObject_GetHealth(GameObject* object);
// The race keeps a list of its shoot objects (each joins it when made and
// leaves it when destroyed); the race's shutdown frees it.
void ShootObject_FreeList();
// Shoot objects on the list. No step of the game reads it; tests do.
u32 ShootObject_CountListed();

void ShootObject_Constructor(GameObject* object, ObjectParams* params);
void ShootObject_Destructor(GameObject* object);
void ShootObject_Update(GameObject* object, f32 seconds);
void ShootObject_Collision(GameObject* object, GameObject* other, u32 side);
