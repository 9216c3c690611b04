#pragma once
// Putting a lost kart back on the track: the fade out while its timer runs
// past the threshold, then the kart set down beside a racing-line waypoint.
#include "base/types.h"
#include "engine/objects/vector.h"

struct TruckData;

// One frame of the respawn fade: with a timer, the fade drops while the
// timer is at or below threshold and rises at 4 per second above it. 1 when
// the kart is to be set down now (always without a timer).
u32 Truck_RespawnFade(TruckData* data, const f32* timer, f32 threshold, f32 dt);
// Sets the kart down near point (moved up to radius in x and z), facing
// direction, on the ground found by a ray from radius + 1 above to 100
// below, at rest with its pickups cleared.
void Truck_SetDown(TruckData* data, const Vector3d* point, const Vector3d* direction, f32 radius);
