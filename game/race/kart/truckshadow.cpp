#include "game/race/kart/truckshadow.h"

#include <algorithm>
#include <cmath>

#include "engine/draw/quadbatch.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/world/effects.h"

namespace {

constexpr f32 kLift = 0.05f;            // above the ground hit
constexpr f32 kRestHeight = 0.5f;       // the kart's origin above the ground on its wheels
constexpr f32 kFadeHeight = 3.0f;       // gone at this height
constexpr f32 kDefaultSize[2] = {3.0f, 4.0f};

// v with its part along the unit normal n taken out, made unit length; fallback
// when nothing is left.
Vector3d OnPlane(const Vector3d* v, const Vector3d* n, const Vector3d& fallback) {
    Vector3d along;
    Vector3d_Scale(&along, n, Vector3d_Dot(v, n));
    Vector3d out;
    Vector3d_Sub(&out, v, &along);
    if (Vector3d_LengthSquared(&out) < 1e-8f) return fallback;
    Vector3d_Normalize(&out);
    return out;
}

}  // namespace

TruckShadow Truck_PlaceShadow(const TruckData* data, const Vector3d* position, const Vector3d* at,
                              const Vector3d* ground, const Vector3d* normal) {
    TruckShadow s = {};
    const f32 height = std::max(position->y - ground->y - kRestHeight, 0.0f);
    const f32 width = data->shadowWorldWidth > 0.0f ? data->shadowWorldWidth : kDefaultSize[0];
    const f32 length = data->shadowWorldHeight > 0.0f ? data->shadowWorldHeight : kDefaultSize[1];
    s.size[0] = width + 0.5f * height;
    s.size[1] = length + 0.5f * height;
    s.alpha = 1.0f - std::min(height, kFadeHeight) / kFadeHeight;
    // The light throws the shadow of a kart in the air to one side.
    s.centre = {ground->x + data->shadowLightDir[0] * height, ground->y + kLift,
                ground->z + data->shadowLightDir[1] * height};
    Vector3d up = *normal;
    if (Vector3d_LengthSquared(&up) < 1e-8f) up = {0.0f, 1.0f, 0.0f};
    Vector3d_Normalize(&up);
    s.along = OnPlane(at, &up, Vector3d{0.0f, 0.0f, 1.0f});
    Vector3d_Cross(&s.across, &up, &s.along);
    return s;
}

void Truck_DrawShadow(GameObject* truck) {
    const TruckData* data = Truck_GetData(truck);
    if (!data || !(truck->flags & OBJECT_SHADOW)) return;
    // A kart with no shadow of its own casts the effects' shadow.
    const Sprite3d* sprite = data->shadow ? data->shadow : Effects_GetVehicleShadow();
    if (!sprite) return;
    if (!truck->frame || (truck->frame->flags & FRAMENODE_DISABLED)) return;
    // On the ground the pass's probe found under the kart.
    if (!data->groundHit) return;
    Vector3d position, at, up, ground;
    Truck_GetPosition(truck, &position);
    FrameNode_GetWorldAxes(truck->frame, &at, &up);
    Truck_GetGroundPoint(truck, &ground);
    const TruckShadow s = Truck_PlaceShadow(data, &position, &at, &ground, &data->groundNormal);
    if (s.alpha <= 0.0f) return;
    // The streak's quad spans its axis and a side turned about it: turn the
    // side onto the ground's.
    const Vector3d world = {0.0f, 1.0f, 0.0f}, worldX = {1.0f, 0.0f, 0.0f};
    Vector3d side, third;
    Vector3d_Cross(&side, &s.along, std::fabs(s.along.y) < 0.99f ? &world : &worldX);
    Vector3d_Normalize(&side);
    Vector3d_Cross(&third, &s.along, &side);
    const f32 angle = std::atan2(Vector3d_Dot(&s.across, &third), Vector3d_Dot(&s.across, &side));
    QuadBatch_AddStreak(nullptr, sprite, &s.centre.x, &s.along.x, angle, 1.0f, 1.0f, 1.0f, s.alpha, s.size, 0);
}
