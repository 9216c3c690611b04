/*
 * Finds what lies under a kart with a downward ray, records it in the kart's data and acts on it.
 * Truck_ProbeGround runs the pass: it casts the ray, lets Truck_StepGround update the record and
 * timers, then carries out the event bits that come back, scaling the velocity or showing the
 * penalty time, and hands the lost-ground time to Truck_Respawn. Truck_KeepAboveGround works apart
 * from this, with a ray of its own, on a kart that is far too high.
 */
#include "game/race/kart/truckground.h"

#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/vehicle.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdamage.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckhandling.h"
#include "game/race/kart/truckrespawn.h"
#include "game/race/kart/truckstate.h"
#include "game/race/players.h"
#include "game/race/world/hud.h"
#include "game/race/world/scenery.h"

namespace {

constexpr f32 kLostGroundLimit = 0.5f;
constexpr f32 kFlungHeight = 1000.0f;

// The ray starts 3 units above the kart's position, so it still meets ground the position has sunk
// slightly below. Meeting something that is not ground gives hit 1 with a null ground.
TruckGroundSample CastUnder(const Vector3d* p) {
    TruckGroundSample sample = {};
    const f32 from[3] = {p->x, p->y + 3.0f, p->z};
    const f32 to[3] = {p->x, p->y - 50.0f, p->z};
    const Primitive* primitive = Physics_PickRay(0, from, to, &sample.point.x, &sample.normal.x);
    if (primitive == nullptr) return sample;
    sample.hit = 1;
    GameObject* owner = Physics_GetPrimitiveObject(primitive);
    if (Ground_IsGround(owner)) {
        sample.ground = owner;
        sample.kind = Ground_GetKind(owner);
    }
    return sample;
}

}  // namespace

u32 Truck_StepGround(TruckData* data, const TruckGroundSample* sample, f32 topSpeed, u32 offroadPenalty, f32 dt) {
    u32 events = 0;
    data->groundHit = sample->hit;
    // After a miss the last point and normal stay, so groundHit tells whether they are current.
    if (sample->hit) {
        data->groundPoint = sample->point;
        data->groundNormal = sample->normal;
    }
    data->groundObject = sample->ground;
    data->groundKind = sample->ground ? sample->kind : GROUND_NORMAL;
    // Only a kart over nothing (within the ray's 50 units) or over ground
    // out of bounds is lost: one in the air over the road, on a long jump,
    // lands on it. A kart on its roof is put back by its driver's stall.
    const u32 lost = !sample->hit || data->groundKind == GROUND_OUT_OF_BOUNDS;
    data->lostGroundTime = lost ? data->lostGroundTime + dt : 0.0f;
    if (sample->ground == nullptr) return events;
    if (data->groundKind != GROUND_OUT_OF_BOUNDS && data->speed > topSpeed) events |= GROUND_EVENT_SLOW;
    // Out-of-bounds ground adds to the penalty time too, though it is exempt from the slowing
    // above.
    if (data->groundKind != GROUND_NORMAL && offroadPenalty) {
        data->offroadPenaltyTime += dt;
        events |= GROUND_EVENT_PENALTY;
    }
    return events;
}

f32 Truck_GetTopSpeed(GameObject* truck) {
    const TruckData* data = Truck_GetData(truck);
    if (data == nullptr || data->vehicle == nullptr) return 0.0f;
    return Truck_TopSpeed(Vehicle_GetAbsoluteMaxSpeed(data->vehicle), Game_GetDifficulty(), data->computerDriven,
                          Ground_GetGrip(data->groundObject));
}

void Truck_ProbeGround(GameObject* truck) {
    TruckData* data = Truck_GetData(truck);
    if (data == nullptr || data->vehicle == nullptr) return;
    Truck_ReadVehicleState(data);
    Vector3d p;
    Truck_GetPosition(truck, &p);
    const TruckGroundSample sample = CastUnder(&p);
    // The top speed is worked out before Truck_StepGround stores the new patch, so its grip comes
    // from the patch recorded earlier, while the speed factor below comes from this frame's
    // sample.
    const u32 events =
        Truck_StepGround(data, &sample, Truck_GetTopSpeed(truck), GameData_GetOffroadPenalty(), Game_GetFrameTime());
    PhysicsBody* body = Vehicle_GetChassisBody(data->vehicle);
    if (events & GROUND_EVENT_SLOW) {
        const f32 factor = Ground_GetSpeedFactor(sample.ground);
        f32 v[3];
        Physics_GetLinearVelocity(body, v);
        // This repeats on each pass while the kart is over its top speed, so a factor of 0.9 takes
        // 50 to 45, then 40.5, until the limit is met.
        for (f32& c : v) c *= factor;
        Physics_SetLinearVelocity(body, v);
    }
    const PlayerRecord* r = data->playerRecord;
    if ((events & GROUND_EVENT_PENALTY) && r != nullptr && r->camera != nullptr)
        Hud_FlashTime(r->slot, data->offroadPenaltyTime);
    if (!Truck_IsWreckedData(data)) Truck_Respawn(truck, &data->lostGroundTime, kLostGroundLimit);
}

void Truck_KeepAboveGround(GameObject* truck) {
    TruckData* data = Truck_GetData(truck);
    if (data == nullptr || data->vehicle == nullptr) return;
    Vector3d p;
    Truck_GetPosition(truck, &p);
    if (p.y <= kFlungHeight) return;
    // A ray through the kart's own height would find nothing up there: the
    // course lies between these heights.
    const f32 from[3] = {p.x, 150.0f, p.z};
    const f32 to[3] = {p.x, -150.0f, p.z};
    f32 hit[3], normal[3];
    if (Physics_PickRay(0, from, to, hit, normal) == nullptr) return;
    PhysicsBody* body = Vehicle_GetChassisBody(data->vehicle);
    Vector3d at, up;
    FrameNode_GetWorldAxes(Vehicle_GetRootFrame(data->vehicle), &at, &up);
    at.y = 0.0f;
    // Flattening keeps the heading and drops the pitch. An axis pointing almost straight up or
    // down leaves a length under 0.001, too little to normalize into a heading, so the z axis
    // stands in.
    if (Vector3d_LengthSquared(&at) < 1e-6f) at = {0.0f, 0.0f, 1.0f};
    Vector3d_Normalize(&at);
    const f32 place[3] = {hit[0], hit[1] + 5.0f, hit[2]};
    const f32 upright[3] = {0.0f, 1.0f, 0.0f};
    Physics_SetPosition(body, place);
    Physics_SetOrientation(body, upright, &at.x);
}
