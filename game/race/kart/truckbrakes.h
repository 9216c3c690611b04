#pragma once
// Brakes that heat up and are cooled with water: hard braking at speed heats
// them, hot brakes (above 0.7) lose their grip and turn the handbrake into
// the footbrake, and the spray button pours the kart's water on them. Also
// the short timers of a hit: the cooldown and the damage flash.
#include "base/types.h"

struct RaceControls;
struct TruckData;

constexpr f32 TRUCK_HOT_BRAKES = 0.7f;

// Every frame: the hit cooldown and the damage flash run down; with water
// brakes on, the brakes heat while they slow the kart (by the speed lost,
// the more the faster it goes) up to 1.0, and always cool a little.
void Truck_UpdateBrakeHeat(TruckData* data, f32 topSpeed, u32 waterBrakes, f32 dt);
// A person's controls with water brakes: on hot brakes at speed the
// handbrake works as the footbrake; spraying uses 0.1 of the water a second
// and, while there is water, cools the brakes by 0.2 a second.
void Truck_WaterBrakeControls(TruckData* data, RaceControls* controls, f32 dt);
// The pedal on hot brakes while the kart rolls forward: the brake fades
// from full at 0.7 to nothing at 1.0. Rolling backward the brake lights
// go off.
f32 Truck_WaterBrakePedal(TruckData* data, u32 brakeHeld, u32 movingForward, f32 pedal);
