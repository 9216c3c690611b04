#pragma once
// Speed-up pads ("SpeedUp"): a kart driving into one gets a second more of
// turbo, and a person's driver calls out the boost.
#include "base/types.h"

struct GameObject;
struct ObjectParams;

constexpr f32 SPEEDUP_TURBO_SECONDS = 1.0f;

void SpeedUp_Register();
void SpeedUp_Constructor(GameObject* object, ObjectParams* params);
void SpeedUp_Collision(GameObject* object, GameObject* other, u32 side);
