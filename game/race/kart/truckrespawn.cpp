#include "game/race/kart/truckrespawn.h"

#include <algorithm>

#include "base/crand.h"
#include "engine/objects/scalar.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/vehicle.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "game/frontend/gamestate.h"
#include "game/race/driver/aidriver.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdamage.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckground.h"
#include "game/race/kart/truckpickup.h"
#include "game/race/kart/truckshields.h"
#include "game/race/kart/truckspeech.h"
#include "game/race/kart/truckwreck.h"
#include "game/race/missions.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/racingline.h"
#include "game/race/truckmain.h"

namespace {

// How far a warp may move the kart off its waypoint in x and in z.
constexpr f32 WARP_REACH = 5.0f;

// The level's respawn point nearest p, or null when it has none.
GameObject* NearestRespawnPoint(const Vector3d* p) {
    GameObject* nearest = nullptr;
    f32 best = 0.0f;
    for (u32 i = 0; i < Missions_GetRespawnCount(); ++i) {
        GameObject* point = Missions_GetRespawn(i);
        if (point == nullptr || point->frame == nullptr) continue;
        Vector3d at;
        FrameNode_GetWorldPosition(point->frame, &at);
        const f32 d = Vector3d_DistanceSquared(&at, p);
        if (nearest == nullptr || d < best) {
            nearest = point;
            best = d;
        }
    }
    return nearest;
}

// Puts the kart's body on the ground under place (a ray from `above` over
// it to 100 below; one unit over the hit), upright and facing direction.
void PutOnGround(TruckData* data, f32 place[3], f32 above, const Vector3d* direction) {
    const f32 from[3] = {place[0], place[1] + above, place[2]};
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
    Physics_SetActive(body, true);
}

}  // namespace

// The documented respawn lowers the fade by dt in every call whose timer is
// at or below its threshold. A person's kart makes two such calls a frame
// (its stall timer, and its time without ground), so its fade back in would
// last half a second, and a fade rising in one call would lose a quarter of
// its rise to the other. Here the fade moves once a frame: up in a call
// above the threshold, otherwise down in the kart's update.
u32 Truck_RespawnFade(TruckData* data, const f32* timer, f32 threshold, f32 dt) {
    if (!timer) return 1;
    if (*timer <= threshold) return 0;
    data->resetFade = std::min(data->resetFade + 4.0f * dt, 1.0f);
    data->resetFadeRose = 1;
    return data->resetFade >= 1.0f;
}

void Truck_StepResetFade(TruckData* data, f32 dt) {
    if (!data->resetFadeRose) data->resetFade = std::max(data->resetFade - dt, 0.0f);
    data->resetFadeRose = 0;
}

void Truck_SetDown(TruckData* data, const Vector3d* point, const Vector3d* direction, f32 radius) {
    f32 place[3] = {point->x + Math_RandomSigned() * radius, point->y, point->z + Math_RandomSigned() * radius};
    PutOnGround(data, place, radius + 1.0f, direction);
    Physics_ZeroVelocities(Vehicle_GetChassisBody(data->vehicle), 0);
    data->turboTime = 0.0f;
    data->invincibleTime = 0.0f;
    data->shieldUp = 0;
    data->turboSpeed = 180.0f;
    data->stallTimer = 0.0f;
}

void Truck_WarpToLine(GameObject* truck) {
    TruckData* data = Truck_GetData(truck);
    const AiController* ai = Truck_GetComputerDriver(truck);
    if (data == nullptr || data->vehicle == nullptr || ai == nullptr || ai->waypoint == nullptr) return;
    const RacingLineWaypoint* w = ai->waypoint;
    const f32 dx = static_cast<f32>(Crt_Rand() % 10 - 5);
    const f32 dz = static_cast<f32>(Crt_Rand() % 10 - 5);
    f32 place[3] = {w->position.x + dx, w->position.y, w->position.z + dz};
    // A waypoint lies on the road itself, and moved sideways on a banked
    // bend it can lie under it: the ray starts above the reach of the move.
    PutOnGround(data, place, WARP_REACH + 1.0f, &w->direction);
    // Off at full speed along the line (the top speed is in mph, the body's
    // velocity in units a second).
    const f32 speed = Truck_GetTopSpeed(truck) / VEHICLE_MPH_PER_UNIT_PER_SECOND;
    PhysicsBody* body = Vehicle_GetChassisBody(data->vehicle);
    const f32 velocity[3] = {w->direction.x * speed, w->direction.y * speed, w->direction.z * speed};
    const f32 still[3] = {0.0f, 0.0f, 0.0f};
    Physics_SetLinearVelocity(body, velocity);
    Physics_SetAngularVelocity(body, still);
}

u32 Truck_RespawnWaypoint(u32 current, u32 waypointCount, u32 personRacing) {
    if (waypointCount == 0) return 0;
    current %= waypointCount;
    return personRacing ? (current + waypointCount - 1) % waypointCount : current;
}

void Truck_Respawn(GameObject* truck, f32* timer, f32 threshold) {
    TruckData* data = Truck_GetData(truck);
    if (data == nullptr || data->vehicle == nullptr) return;
    const f32 dt = Game_GetFrameTime();
    if (timer != nullptr && *timer > threshold && data->resetFade < 1.0f) Truck_SayFall(truck);
    if (!Truck_RespawnFade(data, timer, threshold, dt)) return;
    Vector3d p;
    Truck_GetPosition(truck, &p);
    const u32 racing = data->controlKind != TRUCK_FINISHED;
    const u32 person = !data->computerDriven;
    if (GameObject* point = NearestRespawnPoint(&p)) {
        Vector3d at, up, place;
        FrameNode_GetWorldPosition(point->frame, &place);
        FrameNode_GetWorldAxes(point->frame, &at, &up);
        Truck_SetDown(data, &place, &at, 0.0f);
    } else if (const RacingLineWaypoint* w = RacingLine_GetWaypoint(
                   Truck_RespawnWaypoint(data->currentWaypoint, RacingLine_GetCount(), person && racing))) {
        Truck_SetDown(data, &w->position, &w->direction, GameData_GetVehicleResetRadius());
    }
    Truck_SetHeldPickup(truck, PICKUP_NONE);
    Truck_SetTurboLevel(truck, 0);
    // The shells of the protection just ended come off with it.
    Truck_ShowProtection(truck, PICKUP_HIDE_INVINCIBLE | PICKUP_HIDE_SHIELD);
    // The fade is left as it is (1 after a fade out) and falls from the next
    // update on: the kart fades back in over a second, its stall timer
    // standing meanwhile.
    data->resetFadeRose = 0;
    if (Truck_IsWreckedData(data)) Truck_EndWreck(truck);
    if (timer != nullptr) *timer = 0.0f;
    PlayerCamera* camera = data->playerRecord ? data->playerRecord->camera : nullptr;
    if (camera != nullptr && racing && !TruckMain_IsExiting() && camera->mode != CAMERA_MODE_REAR)
        Camera_Reset(camera);
}
