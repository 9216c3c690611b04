#pragma once
// A kart using what it picked up: the held turbo fired by the boost button,
// the turbo, invincibility and shield running out with their effects, the
// shield lowered, health set, and the message pickups of hit-mode objects
// ("Cleanup" washes dirt off, "ExtraTime" adds to the time left, "Nitro"
// fills the nitro bar).
#include "base/types.h"

struct GameObject;
struct TruckData;

// Health as given; with dirt off the damage model recovers with it.
void Truck_SetHealth(GameObject* truck, f32 value);
// The shield down and its effect hidden.
void Truck_LowerShield(GameObject* truck);
// Fires the held turbo's level when pressed: 1 when it started.
u32 Truck_StartTurbo(GameObject* truck, u32 pressed);
// A person's boost with a turbo held: not while paused or wrecked; a turbo
// fired is used up with a cheer from the driver.
void Truck_UseHeldPickup(GameObject* truck, u32 pressed);
// Every frame: the turbo and invincibility run down, and their effects and
// a lowered shield's go away.
void Truck_UpdatePickupTimers(GameObject* truck);
// What a hit-mode pickup the kart has just hit gives; 0 when the object is
// no pickup.
u32 Truck_TakeHitModePickup(GameObject* truck, GameObject* object);
