#include "game/race/kart/trucklights.h"

#include "engine/draw/quadbatch.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/matrix.h"
#include "engine/physics/vehicle.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckeffects.h"
#include "game/race/players.h"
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
    const ViewCamera* views[PLAYERS_MAX];
    const u32 viewCount = Truck_GlowViews(data, views);
    const f32 size[2] = {TRUCK_GLOW_SIZE, TRUCK_GLOW_SIZE};
    // A tail glow lies across the kart's back in the plane of its side
    // axis. A sprite's right is z x axis, which turns over with the sign of
    // the side's x, and with it the face that shows; a negative width
    // mirrors the quad back, so that the glow always faces behind the kart.
    const f32 side[3] = {world.m[0][0], world.m[0][1], world.m[0][2]};
    const f32 facing = side[0] < 0.0f ? 1.0f : -1.0f;
    const f32 tailSize[2] = {facing * TRUCK_GLOW_SIZE, TRUCK_GLOW_SIZE};
    for (u32 i = 0; i < count; ++i) {
        const TruckGlow& g = glows[i];
        Vector3d at;
        Matrix4_TransformPoint(&at, &g.local, &world);
        if (g.tail) {
            Sprite3d_Draw(nullptr, Effects_GetTailLight(), &at.x, g.rgba, side, 0.0f, tailSize, 0);
            continue;
        }
        const Sprite3d* sprite = Effects_GetHeadLight();
        if (sprite == nullptr) continue;
        // A lamp is never lost to a batch full of smoke: it takes the place
        // of the oldest quad.
        for (u32 v = 0; v < viewCount; ++v) {
            QuadBatch_SetWrap(1);
            QuadBatch_AddQuad(views[v], sprite, &at.x, g.rgba[0], g.rgba[1], g.rgba[2], g.rgba[3], 0.0f, size, 0);
        }
    }
}

// The documented glows show in every view. Seen from the driver's seat the
// kart's own head lights stand just ahead of the camera and their glows,
// 3 units across, would cover the road; so here that view leaves them out.
u32 Truck_GlowViews(const TruckData* data, const ViewCamera* out[PLAYERS_MAX]) {
    if (!Truck_SeenFromInside(data)) {
        out[0] = nullptr;
        return 1;
    }
    const PlayerRecord* own = data->playerRecord;
    u32 count = 0;
    for (u32 i = 0; i < Players_GetCount() && count < PLAYERS_MAX; ++i) {
        const PlayerRecord* r = Players_GetRecord(i);
        if (r != nullptr && r != own && r->viewCamera != nullptr) out[count++] = r->viewCamera;
    }
    return count;
}
