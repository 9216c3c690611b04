#pragma once
// The mission arrow of a person's HUD: it turns, at half a turn a second,
// toward the nearest of the race's active mission objectives, and is off
// while there is none.
#include "base/types.h"
#include "engine/objects/vector.h"

struct GameObject;

// The arrow's next angle from the view's heading: toward the objective's
// heading seen from the kart, the shorter way round, by at most pi x dt.
f32 Truck_StepArrow(f32 angle, f32 viewHeading, const Vector3d* kart, const Vector3d* objective, f32 dt);
// Every frame: the player record's arrow.
void Truck_UpdateMissionArrow(GameObject* truck, f32 dt);
