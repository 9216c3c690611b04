#include "game/race/kart/trucklights.h"

#include "engine/draw/quadbatch.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/matrix.h"
#include "engine/physics/vehicle.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/world/effects.h"

namespace {

constexpr u8 kHead[4] = {255, 255, 230, 255};
constexpr u8 kBrake[4] = {255, 32, 32, 255};
constexpr u8 kReverse[4] = {255, 255, 255, 255};

void Add(TruckGlow* out, u32* count, const f32* local, const u8* rgba, u32 tail) {
    if (*count >= TRUCK_MAX_GLOWS || local == nullptr) return;
    TruckGlow& g = out[(*count)++];
    g.local = {local[0], local[1], local[2]};
    for (u32 i = 0; i < 4; ++i) g.rgba[i] = rgba[i];
    g.tail = tail;
}

}  // namespace

u32 Truck_LightGlows(const TruckData* data, TruckGlow out[TRUCK_MAX_GLOWS]) {
    u32 count = 0;
    if (data == nullptr || data->vehicle == nullptr) return 0;
    const RaycastVehicle* v = data->vehicle;
    for (u32 n = 0; n < Vehicle_GetNumHeadLights(v); ++n) Add(out, &count, Vehicle_GetHeadLightPosition(v, n), kHead, 0);
    if (!data->brakeFlag && !data->reverseFlag) return count;
    const u8* tail = data->reverseFlag ? kReverse : kBrake;
    for (u32 n = 0; n < Vehicle_GetNumTailLights(v); ++n) Add(out, &count, Vehicle_GetTailLightPosition(v, n), tail, 1);
    return count;
}

void Truck_DrawLights(GameObject* truck) {
    const TruckData* data = Truck_GetData(truck);
    if (data == nullptr || truck->frame == nullptr || (truck->frame->flags & FRAMENODE_DISABLED)) return;
    TruckGlow glows[TRUCK_MAX_GLOWS];
    const u32 count = Truck_LightGlows(data, glows);
    if (count == 0) return;
    Matrix4 world;
    FrameNode_GetWorldMatrix(truck->frame, &world);
    const f32 size[2] = {TRUCK_GLOW_SIZE, TRUCK_GLOW_SIZE};
    for (u32 i = 0; i < count; ++i) {
        const TruckGlow& g = glows[i];
        const Sprite3d* sprite = g.tail ? Effects_GetTailLight() : Effects_GetHeadLight();
        if (sprite == nullptr) continue;
        Vector3d at;
        Matrix4_TransformPoint(&at, &g.local, &world);
        QuadBatch_AddQuad(nullptr, sprite, &at.x, g.rgba[0], g.rgba[1], g.rgba[2], g.rgba[3], 0.0f, size, 0);
    }
}
