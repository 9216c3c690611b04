#pragma once
// The ground under a kart: what the camera pass's ray finds below it (a
// ground patch's kind, grip and speed factor), the time a kart spends
// without ground or out of bounds before it is put back, the off-road
// penalty, and the rescue of a kart flung far above the course.
#include "base/types.h"
#include "engine/objects/vector.h"

struct GameObject;
struct TruckData;

// What the ray under the kart found.
struct TruckGroundSample {
    u32 hit;  // the ray met something
    Vector3d point, normal;
    GameObject* ground;  // the ground patch met, or null for anything else
    u32 kind;            // the patch's GroundKind
};

enum TruckGroundEvent : u32 {
    GROUND_EVENT_SLOW = 1,     // faster than the top speed on a patch: slow by its speed factor
    GROUND_EVENT_PENALTY = 2,  // off the road with the penalty on: show the penalty time
};

// One frame of the probe's bookkeeping: the ground point, patch and kind
// kept; the lost-ground time grows without ground or on out-of-bounds
// ground, and is 0 otherwise; off the road (a kind other than 0) with the
// penalty on, the penalty time grows. The GROUND_EVENT_* bits of what the
// caller does.
u32 Truck_StepGround(TruckData* data, const TruckGroundSample* sample, f32 topSpeed, u32 offroadPenalty, f32 dt);

// The kart's top speed: AbsoluteMaxSpeed for its driver's difficulty times
// the grip of the ground patch under it.
f32 Truck_GetTopSpeed(GameObject* truck);
// The camera pass, for every kart: the state read from the vehicle, the ray
// under the kart, the speed held down on slow ground, and the kart put back
// once lost for more than half a second.
void Truck_ProbeGround(GameObject* truck);
// A kart higher than 1000 units is set down, upright, 5 units above what a
// ray through the course's heights (150 down to -150) finds under it.
void Truck_KeepAboveGround(GameObject* truck);
