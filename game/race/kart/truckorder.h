#pragma once
// The record the karts share: the control words of the kart being updated,
// the finishing order of this race and of the last one, and the hashes of
// the pickup message kinds.
#include "base/types.h"

constexpr u32 RACE_MAX_RACERS = 16;
constexpr u32 TRUCK_NOT_PLACED = 1000000;

struct RaceControls {
    // Control words of the kart being updated, cleared before each update.
    u32 steerLeft, steerRight, accelerate, brake, handbrake, boost;
    u32 viewHold, viewChange, unused8, warp, fire, weaponChange, forceReverse;
    f32 analogSteer, analogPedal;
    u32 steeringChanged, unused16;
    i32 finishOrder[RACE_MAX_RACERS];    // slot per place, -1 while free
    i32 previousOrder[RACE_MAX_RACERS];  // the finishing order of the last race
    u32 finishWords[RACE_MAX_RACERS];
    u32 finisherCount;
    u32 pickupHash, cleanupHash, extraTimeHash, nitroHash;
};

void Truck_Register();
void Truck_Unregister();
// Null before Truck_Register.
RaceControls* Truck_GetRaceControls();
// Clears the seventeen per-kart control words.
void Truck_ClearControls();

void Truck_ClearFinishOrder();
void Truck_KeepFinishOrder();
i32 Truck_GetFinisher(u32 place);
void Truck_SetFinisher(u32 place, i32 slot);
// Appends slot to the finishing order; the place it took, or
// TRUCK_NOT_PLACED when every place is taken.
u32 Truck_AddFinisher(u32 slot);
u32 Truck_GetFinisherCount();
// The slot's index among the first vehicleCount places of this race (or of
// the last race); TRUCK_NOT_PLACED when it is not there. No step of the game
// asks (the race reads the finishing order by place); tests do.
u32 Truck_GetPlace(u32 slot, u32 vehicleCount);
u32 Truck_GetPreviousPlace(u32 slot, u32 vehicleCount);
