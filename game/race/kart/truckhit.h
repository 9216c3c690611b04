#pragma once
// What weapons, mines, missiles and pickups do to a kart object: damage,
// weapon hits that throw it up and make it drop stars, wrecks, and the
// effect of a collected pickup.
#include "base/types.h"
#include "engine/objects/vector.h"

struct GameObject;

// Not shielded, not invincible, not just hit, no shield weapon, not finished.
u32 Truck_IsVulnerable(GameObject* truck);
// Damage at a point of the kart (its zone's multiplier applies), with the
// damage flash and the damage level that follow.
void Truck_ApplyDamage(GameObject* truck, const Vector3d* point, f32 amount);
// Health back to full without damage in the game; a kart at no health
// explodes when the game uses explosions.
void Truck_CheckWreck(GameObject* truck);
// A vulnerable kart touched by other: a mine or missile deals its damage,
// throws the kart up and makes it drop stars (a homing missile the same
// without damage); anything else only starts the hit cooldown.
void Truck_HitByObject(GameObject* truck, GameObject* other, u32 fromContact);
// Up to count of the kart's stars fly out in a circle as star pickups; 1
// when any did.
u32 Truck_DropStars(GameObject* truck, u32 count);
// A collected pickup's kind (PICKUP_*) and amount, with its ring burst.
void Truck_ApplyPickup(GameObject* truck, u32 kind, u32 amount);
