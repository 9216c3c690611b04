#pragma once
// The kart's lamps: a glow at every head light, and at every tail light
// while the kart brakes (red) or backs up (white). A head-light glow faces
// the camera; a tail-light glow lies flat across the kart's back.
#include "base/types.h"
#include "engine/objects/vector.h"
#include "game/race/players.h"

struct GameObject;
struct TruckData;
struct ViewCamera;

constexpr u32 TRUCK_MAX_GLOWS = 16;
constexpr f32 TRUCK_GLOW_SIZE = 3.0f;

struct TruckGlow {
    Vector3d local;  // in the kart's frame
    u8 rgba[4];
    u32 tail;  // drawn with the tail-light sprite
};

// The glows the kart shows now, at most TRUCK_MAX_GLOWS; their count.
u32 Truck_LightGlows(const TruckData* data, TruckGlow out[TRUCK_MAX_GLOWS]);
// Adds the kart's glows to this frame's quads and 3D sprites.
void Truck_DrawLights(GameObject* truck);
// The views the kart's head-light glows are drawn in: every view (one null
// camera), or, while the kart's own camera sits in the driver's seat looking
// ahead, every other person's view by its camera, so that the driver is not
// dazzled by lamps standing on the camera. Their count.
u32 Truck_GlowViews(const TruckData* data, const ViewCamera* out[PLAYERS_MAX]);
