#pragma once
// Dirt: with dirt on, a kart gathers a stage of dirt every DirtThreshold
// seconds, up to two, which its damage model shows; a "Cleanup" pickup
// washes stages off. The player's dirt meter follows it.
#include "base/types.h"

struct GameObject;
struct TruckData;

constexpr u32 TRUCK_DIRT_STAGES = 2;

// One frame of dirt: 1 when the stage rose. A kart at the last stage
// gathers no more, so its meter stays full; a threshold of 0 or less
// gathers none.
u32 Truck_StepDirt(TruckData* data, f32 threshold, f32 dt);
// Every frame with dirt on: the stage, the damage model and the meter.
void Truck_UpdateDirtStage(GameObject* truck);
// Washes `levels` stages off (not below clean) and restarts the timer.
void Truck_Clean(GameObject* truck, u32 levels);
