#pragma once
// The kart's lamps: a glow at every head light, and at every tail light
// while the kart brakes (red) or backs up (white).
#include "base/types.h"
#include "engine/objects/vector.h"

struct GameObject;
struct TruckData;

constexpr u32 TRUCK_MAX_GLOWS = 16;
constexpr f32 TRUCK_GLOW_SIZE = 3.0f;

struct TruckGlow {
    Vector3d local;  // in the kart's frame
    u8 rgba[4];
    u32 tail;  // drawn with the tail-light sprite
};

// The glows the kart shows now, at most TRUCK_MAX_GLOWS; their count.
u32 Truck_LightGlows(const TruckData* data, TruckGlow out[TRUCK_MAX_GLOWS]);
// Adds the kart's glows to this frame's quads.
void Truck_DrawLights(GameObject* truck);
