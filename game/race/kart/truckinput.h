#pragma once
// The human driver's pad or keyboard turned into the shared control words,
// and those words into the vehicle's steering, pedal and brakes.
#include "base/types.h"

struct TruckData;
struct RaceControls;

// Pad actions of the race.
enum TruckPadAction : u32 {
    KART_ACTION_LEFT = 2,
    KART_ACTION_RIGHT = 3,
    KART_ACTION_ACCELERATE = 4,
    KART_ACTION_BRAKE = 5,
    KART_ACTION_HANDBRAKE = 6,
    KART_ACTION_BOOST = 7,
    KART_ACTION_VIEW = 8,
    KART_ACTION_FIRE = 9,
    KART_ACTION_VIEW_HOLD = 12,
    KART_ACTION_WEAPON_CHANGE = 13,
};

// Reads the pad's mapped actions into the control words; 1 when the pad's
// device is a joystick (analogue), 0 for the keyboard or no device.
u32 Truck_ReadPadInput(TruckData* data, u32 pad, RaceControls* controls);
// The human's frame: steering, pedal, handbrake, damage, top speed and the
// vehicle's input. The hold flag keeps the kart braked until the first
// steering, pedal, handbrake or boost press.
void Truck_HandleHumanInput(TruckData* data, RaceControls* controls, f32 dt, f32 topSpeed);
// Vehicle input steer 0, pedal 0, the given handbrake, no reverse.
void Truck_StopData(TruckData* data, u32 handbrake);
// The stall timer of a human kart that pushes without moving; 1 when it has
// run past resetTime (the respawn is due).
u32 Truck_StepStall(TruckData* data, const RaceControls* controls, f32 dt, f32 resetTime);
