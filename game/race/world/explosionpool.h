#pragma once
// The explosion pool: ten explosion objects made once per race in the
// dynamic object pool from the effects data's explosion model. A spawned
// explosion plays its animation with a bang and goes back to the pool when
// the animation ends. Without damage in the game the pool does nothing.
#include "base/types.h"

struct GameObject;
struct ObjectParams;
struct Vector3d;

constexpr u32 EXPLOSION_POOL_SIZE = 10;
constexpr u32 EXPLOSION_SOUND = 184;

// Keeps the model's name and makes the pool (from the effects' start-up).
void ExplosionPool_Init(const char* fileName);
// The ten objects, all free; again after a restart destroyed the dynamic pool.
void ExplosionPool_Create();
// An explosion at the position, turned to up and at (both or neither given).
// Null while all ten play (this one is dropped), without damage or without
// a pool.
GameObject* ExplosionPool_Spawn(const Vector3d* position, const Vector3d* up, const Vector3d* at);
void ExplosionPool_Free();
// Explosions playing now. No step of the game asks; tests do.
u32 ExplosionPool_CountPlaying();

// The explosion objects' callbacks; params->u32Val[0] is the slot.
void Explosion_Constructor(GameObject* object, ObjectParams* params);
void Explosion_Destructor(GameObject* object);
void Explosion_Update(GameObject* object, f32 seconds);
