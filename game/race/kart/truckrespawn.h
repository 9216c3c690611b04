#pragma once
// Putting a lost kart back on the track: the fade out while its timer runs
// past the threshold, then the kart set down beside a racing-line waypoint
// (or on the level's nearest respawn point).
#include "base/types.h"
#include "engine/objects/vector.h"

struct GameObject;
struct TruckData;

// One frame of the respawn fade: with a timer above threshold the fade
// rises at 4 per second; at or below it the fade is left to fall (see
// Truck_StepResetFade). 1 when the kart is to be set down now (always
// without a timer).
u32 Truck_RespawnFade(TruckData* data, const f32* timer, f32 threshold, f32 dt);
// The kart update's step of the fade: unless a respawn's timer raised it
// since the last update, it falls by dt (not below 0). A kart set down keeps
// the fade at 1, so that it fades back in over one second.
void Truck_StepResetFade(TruckData* data, f32 dt);
// Sets the kart down near point (moved up to radius in x and z), facing
// direction, on the ground found by a ray from radius + 1 above to 100
// below, at rest, its turbo and protection ended.
void Truck_SetDown(TruckData* data, const Vector3d* point, const Vector3d* direction, f32 radius);
// The racing-line waypoint a respawn goes back to, from the kart's current
// one: the one before it for a person still racing, else the current one.
u32 Truck_RespawnWaypoint(u32 current, u32 waypointCount, u32 personRacing);
// With a timer, one frame of the fade (the driver cries out once it runs);
// once faded, or at once without a timer, the kart is put back: on the
// level's respawn point nearest to it, else beside its respawn waypoint. A
// wreck comes back whole; the timer is cleared and a person still racing
// gets the camera back behind the kart.
void Truck_Respawn(GameObject* truck, f32* timer, f32 threshold);
// The control cheat's warp: the kart is put on the ground beside the racing-
// line waypoint its computer driver heads for (up to 5 off in x and z),
// facing along the line at its top speed, without spin.
void Truck_WarpToLine(GameObject* truck);
