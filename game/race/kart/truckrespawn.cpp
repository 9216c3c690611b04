#include "game/race/kart/truckrespawn.h"

#include <algorithm>

#include "engine/objects/scalar.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/vehicle.h"
#include "game/race/kart/truckdata.h"

u32 Truck_RespawnFade(TruckData* data, const f32* timer, f32 threshold, f32 dt) {
    if (!timer) return 1;
    if (*timer <= threshold) {
        data->resetFade = std::max(data->resetFade - dt, 0.0f);
        return 0;
    }
    data->resetFade = std::min(data->resetFade + 4.0f * dt, 1.0f);
    return data->resetFade >= 1.0f;
}

void Truck_SetDown(TruckData* data, const Vector3d* point, const Vector3d* direction, f32 radius) {
    f32 place[3] = {point->x + Math_RandomSigned() * radius, point->y, point->z + Math_RandomSigned() * radius};
    const f32 from[3] = {place[0], place[1] + radius + 1.0f, place[2]};
    const f32 to[3] = {place[0], place[1] - 100.0f, place[2]};
    f32 hit[3], normal[3];
    if (Physics_PickRay(0, from, to, hit, normal)) {
        place[0] = hit[0];
        place[1] = hit[1] + 1.0f;
        place[2] = hit[2];
    }
    PhysicsBody* body = Vehicle_GetChassisBody(data->vehicle);
    const f32 up[3] = {0.0f, 1.0f, 0.0f};
    Vector3d at = {direction->x, 0.0f, direction->z};
    if (Vector3d_LengthSquared(&at) == 0.0f) at = {0.0f, 0.0f, 1.0f};
    Vector3d_Normalize(&at);
    const f32 facing[3] = {at.x, at.y, at.z};
    Physics_SetPosition(body, place);
    Physics_SetOrientation(body, up, facing);
    Physics_ZeroVelocities(body, 0);
    Physics_SetActive(body, true);
    data->heldPickup = 0;
    data->turboLevel = 0;
    data->turboTime = 0.0f;
    data->invincibleTime = 0.0f;
    data->shieldUp = 0;
    data->turboSpeed = 180.0f;
    data->stallTimer = 0.0f;
}
