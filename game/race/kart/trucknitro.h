#pragma once
// Nitro: the player's nitro bar fills while no race menu shows; once full
// it is ready, and holding the boost button burns it at 0.2 a second with
// the accelerator forced down and the turbo's push.
#include "base/types.h"

struct PlayerRecord;
struct RaceControls;
struct TruckData;

// The bar's rise by rate x dt (at most 1); ready when full.
void Truck_FillNitro(PlayerRecord* record, f32 rate, f32 dt);
// A person's boost with the bar ready: 1 when nitro burns this frame (the
// accelerator is then held and the turbo pushes for a tenth of a second).
u32 Truck_BurnNitro(TruckData* data, RaceControls* controls, f32 dt);
