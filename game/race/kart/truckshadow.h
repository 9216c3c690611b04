#pragma once
// The kart's soft shadow on the ground under it: a quad of the shadow
// texture lying on the ground, larger, fainter and further along the light
// the higher the kart flies.
#include "base/types.h"
#include "engine/objects/vector.h"

struct GameObject;
struct TruckData;

// Where and how the shadow is drawn.
struct TruckShadow {
    Vector3d centre;  // on the ground, raised a little
    Vector3d along;   // the kart's heading laid on the ground
    Vector3d across;  // the kart's side laid on the ground
    f32 size[2];      // across, along
    f32 alpha;        // 0..1
};

// The shadow of a kart at position heading along at, over ground hit at
// ground with its normal.
TruckShadow Truck_PlaceShadow(const TruckData* data, const Vector3d* position, const Vector3d* at,
                              const Vector3d* ground, const Vector3d* normal);
// The race's camera pass: the shadow into the quad batch when the kart
// shows, has a shadow texture and is over ground.
void Truck_DrawShadow(GameObject* truck);
