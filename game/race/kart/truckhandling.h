#pragma once
// How a kart turns its driver's controls into steering and pedal, how the
// engine loops follow the revs, and the lap bookkeeping: the parts of the
// kart's update that work on its record alone.
#include "base/types.h"
#include "engine/objects/vector.h"

struct TruckData;
struct RaceControls;

// Shaped analogue steering for methods 1 (linear), 2 (squared) and 3
// (cubed) outside the dead zone, approached from s by smoothing.
f32 Truck_ShapeSteering(i32 method, f32 smoothing, f32 deadZone, f32 a, f32 s);
// One frame of the human's steering from the control words.
void Truck_SteerStep(TruckData* data, const RaceControls* controls, f32 dt);
// One frame of the human's pedal: negative drives, positive brakes; the
// handbrake clears both.
void Truck_PedalStep(TruckData* data, const RaceControls* controls, f32 dt);
// The pedal scaled down by damage below DamageReduceSpeed health.
f32 Truck_DamagedPedal(const TruckData* data, f32 pedal);
// The vehicle's top speed for this driver and ground: on Hard computer karts
// x 1.15, on Easy a person's karts x 0.75.
f32 Truck_TopSpeed(f32 absoluteMaxSpeed, u32 difficulty, u32 computerDriven, f32 grip);

// Volume targets of the idle, "Engine", "Engine2" and "Engine3" loops.
void Truck_EngineTargets(f32 speed, u32 gear, u32 numberOfGears, f32 out[4]);
// Moves the loop levels toward their targets at min(1, 10 dt).
void Truck_StepLoopLevels(TruckData* data, f32 dt);
// Frequency of engine loop n at the smoothed revs.
u32 Truck_LoopFrequency(const TruckData* data, u32 n);

// "Name" capitalised: the first character kept, A-Z after it lowered.
void Truck_FormatHeadNames(TruckData* data, const char* vehicleName);

enum TruckLapEvent : u32 {
    LAP_NONE = 0,
    LAP_NEW = 1,       // a lap boundary was crossed
    LAP_FINISHED = 2,  // the kart crossed the line of the last lap
};
// Lap count, lap times and the finish from the waypoint counter. The
// running lap time is kept per lap, in a time trial (game type 1) as lap
// time 0, the laps done shifting on by one. Returns the LAP_* bits of this
// frame.
u32 Truck_StepLap(TruckData* data, u32 waypointsPerLap, u32 lapCount, u32 raceTotal, u32 gameType, f32 dt);
// The time driven the wrong way: it grows while the kart moves (faster than
// 1 unit a second) against the direction of the waypoint it heads for, and
// is 0 otherwise.
f32 Truck_StepWrongWay(f32 wrongWayTime, const Vector3d* velocity, const Vector3d* waypointDirection, f32 dt);
// The dirt meter: half a point per stage plus the part of the timer.
f32 Truck_DirtMeter(u32 stage, f32 timer, f32 threshold);
