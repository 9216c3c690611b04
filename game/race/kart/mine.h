#pragma once
// Mines: dropped under the kart's weapon outlet, they sit on the ground
// fizzing for 20 seconds and explode when something touches them or when
// their time runs out.
#include "base/types.h"

struct GameObject;
struct ObjectParams;

constexpr f32 MINE_LIFETIME = 20.0f;

void Mine_Register();
void Mine_LoadModel(const char* fileName);
void Mine_FreeModel();
// The named callback "Mine_Fire": drops one mine.
void Mine_Fire(GameObject* truck, u32, u32);
u32 Mine_IsMine(GameObject* object);
f32 Mine_GetDamage(GameObject* object);
// 1 armed, 2 exploding; 0 for another object. No step of the game asks (a
// mine reads its own record); tests do.
u32 Mine_GetState(GameObject* object);

void Mine_Constructor(GameObject* object, ObjectParams* params);
void Mine_Destructor(GameObject* object);
void Mine_Update(GameObject* object, f32 seconds);
void Mine_Collision(GameObject* object, GameObject* other, u32 side);
