#pragma once
// Missiles: launched from the kart's weapon outlet along its heading at the
// weapon's speed, they hug the ground 1.5 units above it and explode on
// contact or after three seconds. Homing missiles ("HomingMissile_Fire")
// fly the same way but turn toward the kart that was ahead of the shooter
// and chase it for up to 20 seconds; they stun a kart without damage.
#include "base/types.h"

struct GameObject;
struct ObjectParams;

constexpr f32 MISSILE_LIFETIME = 3.0f;
constexpr f32 HOMING_MISSILE_LIFETIME = 20.0f;
// The most a homing missile's heading turns, radians per second.
constexpr f32 HOMING_MISSILE_TURN_RATE = 2.5f;

void Missile_Register();
void Missile_LoadModel(const char* fileName);
void Missile_FreeModel();
void HomingMissile_LoadModel(const char* fileName);
void HomingMissile_FreeModel();

// The named callbacks "Missile_Fire" and "HomingMissile_Fire".
void Missile_Fire(GameObject* truck, u32, u32);
void HomingMissile_Fire(GameObject* truck, u32, u32);

u32 Missile_IsMissile(GameObject* object);
u32 HomingMissile_IsHomingMissile(GameObject* object);
f32 Missile_GetDamage(GameObject* object);
// 1 flying, 2 exploding; 0 for another object. No step of the game asks
// (a missile reads its own record); tests do.
u32 Missile_GetState(GameObject* object);
// Hidden, it explodes at its next update (a missile or a homing missile).
void Missile_Explode(GameObject* object);
// The kart a homing missile chases, or null. No step of the game asks;
// tests do.
GameObject* HomingMissile_GetTarget(GameObject* object);

void Missile_Constructor(GameObject* object, ObjectParams* params);
void Missile_Destructor(GameObject* object);
void Missile_Update(GameObject* object, f32 seconds);
void Missile_Collision(GameObject* object, GameObject* other, u32 side);
void HomingMissile_Constructor(GameObject* object, ObjectParams* params);
