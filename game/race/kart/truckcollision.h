#pragma once
// What a knock does to a kart: a landing, a bump against another kart, an
// animation-path object or the scenery, with the damage, the hit sound and
// the passengers' anger that follow.
#include "base/types.h"

struct GameObject;

// For the contact being dispatched to the kart's Collision callback.
void Truck_CollisionDamage(GameObject* truck, GameObject* other);
