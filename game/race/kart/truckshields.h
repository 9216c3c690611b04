#pragma once
// The glowing shells of a kart's shield and invincibility: the racer slot's
// effect scene rides on the kart while the protection lasts and is taken
// off when it ends.
#include "base/types.h"

struct GameObject;

// After the pickup timers: events are their PICKUP_HIDE_* bits.
void Truck_ShowProtection(GameObject* truck, u32 events);
