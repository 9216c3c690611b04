#pragma once
// The driver in the kart: the tracks of the kart's animation set played by
// priority (the wreck over a knock, a knock over the steering pose, the
// steering pose over a look round), the pose that leans into the steering,
// the looks round at a standstill, and the parts of the driver hidden from
// the cockpit view.
#include "base/types.h"

struct GameObject;
struct TruckData;

enum TruckDriverAnim : u32 {
    DRIVER_IDLE_FIRST = 0,  // four looks round, 0..3
    DRIVER_STEER = 4,       // the steering pose
    DRIVER_HIT = 5,         // hit by a missile or a mine
    DRIVER_LANDING = 6,     // a hard landing
    DRIVER_WRECKED = 8,
    DRIVER_FARE_LOST = 30,
    DRIVER_FARE_DONE = 31,  // the driver celebrates:
    DRIVER_CELEBRATE = 31,  // a fare done, or the race won
    DRIVER_ANIMS = 34,      // 33 is none
};

// The priority of a driver animation: 0-3 10, 4 20, 5 and 6 100, 7 50, 8 and
// 29-32 1000, others 0.
u32 Truck_DriverAnimPriority(u32 n);
// The steering pose's time for steering s on a pose track of this length:
// the middle for straight ahead, earlier to the left (s > 0), later to the
// right.
f32 Truck_PoseTarget(f32 length, f32 s, f32 poseTime);

// Plays driver animation n when the kart's set has that track, the race is
// not over and n outranks what plays; 1 when it does.
u32 Truck_SetDriverAnim(GameObject* truck, u32 n);
// Poses the track of the record's animation at its start (after the wreck
// has set it).
void Truck_ShowDriverAnim(GameObject* truck);
// Back to "Idle0" at 1.0, nothing playing, the pose centred.
void Truck_ResetDriverAnim(GameObject* truck);
// Finds the head of level 0..2 ("<Name>_Head_00", "_Head_MED_00",
// "_Head_LOW_00") in the current track.
void Truck_SelectHead(GameObject* truck, u32 level);
// One frame of the driver.
void Truck_UpdateDriverAnim(GameObject* truck, f32 dt);
