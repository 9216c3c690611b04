#pragma once
// The machine gun: an instant-hit weapon. A round hits the kart's current
// target at once (chosen every 16 frames, Truck_UpdateWeapons); a muzzle
// flash, sparks and a tracer line show it.
#include "base/types.h"

struct GameObject;

void MachineGun_Register();
// The named callback "MachineGun_Fire": one round.
void MachineGun_Fire(GameObject* truck, u32, u32);
