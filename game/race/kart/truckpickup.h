#pragma once
// What a pickup does to a kart: stars, money, turbo, repair and service,
// the turbo, invincibility and shield timers, and the stars a hit kart drops.
#include "base/types.h"
#include "engine/objects/vector.h"

struct TruckData;

// The ring-burst colour shown at the kart; show 0 for none.
struct PickupFlash {
    u32 show;
    f32 colour[4];
};
PickupFlash Truck_ApplyPickupData(TruckData* data, u32 kind, u32 amount);

// Uses a held turbo when pressed: turbo time grows by duration (whole
// seconds kept), the shield drops and the push lasts up to speed. 1 when
// the turbo started.
u32 Truck_StartTurboData(TruckData* data, u32 pressed, f32 duration, f32 speed);

enum PickupTimerEvent : u32 {
    PICKUP_TURBO_ENDED = 1,
    PICKUP_HIDE_INVINCIBLE = 2,
    PICKUP_HIDE_SHIELD = 4,
};
// Counts the turbo and invincibility down; the PICKUP_* bits of the effects
// to change.
u32 Truck_UpdatePickupTimersData(TruckData* data, f32 dt, f32 defaultSpeed);

constexpr u32 TRUCK_MAX_DROP = 64;
// Takes up to count stars from the kart and gives the launch offsets and
// velocities of the stars that fly out in a circle around the facing at;
// the number dropped.
u32 Truck_TakeStarsToDrop(TruckData* data, u32 count, const Vector3d* at, Vector3d* offsets, Vector3d* velocities);
