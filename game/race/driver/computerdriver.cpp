#include "game/race/driver/computerdriver.h"

#include "base/crand.h"
#include "engine/core/memory.h"
#include "engine/objects/framenode.h"
#include "engine/objects/scalar.h"
#include "engine/physics/vehicle.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/driver/aidriver.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckground.h"
#include "game/race/kart/truckorder.h"
#include "game/race/kart/truckweapons.h"
#include "game/race/players.h"
#include "game/race/racingline.h"
#include "game/race/truckmain.h"

namespace {

constexpr f32 kRivalRange = 100.0f;
constexpr f32 kAttackRange = 200.0f;
constexpr f32 kStuckSpeed = 10.0f;
// A kart only moves on to a waypoint it has nearly passed from closer than
// this, unless the waypoint is the one just before its own.
constexpr f32 kAdvanceRange = 500.0f;
constexpr f32 kOutLineValue = 50.0f;

AiWaypoint ToAi(const RacingLineWaypoint* w) {
    return {w->position, w->direction, w->lateral, w->halfWidth, w->cornerDistance, w->cornerSpeedFactor,
            w->fullSpeedFactor};
}

Vector3d PositionOf(GameObject* kart) {
    Vector3d p;
    Truck_GetPosition(kart, &p);
    return p;
}

void AxesOf(const TruckData* data, Vector3d* at, Vector3d* up) {
    FrameNode_GetWorldAxes(Vehicle_GetRootFrame(data->vehicle), at, up);
}

// The other kart nearest p, closer than 100.
AiRival NearestRival(GameObject* self, const Vector3d* p) {
    AiRival rival = {};
    f32 best = kRivalRange * kRivalRange;
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        const PlayerRecord* r = Players_GetRecord(i);
        GameObject* other = r ? r->kart : nullptr;
        const TruckData* data = Truck_GetData(other);
        if (other == self || data == nullptr || data->vehicle == nullptr) continue;
        const Vector3d at = PositionOf(other);
        const f32 d = Vector3d_DistanceSquared(&at, p);
        if (d < best) {
            best = d;
            rival = {1, at, data->speed};
        }
    }
    return rival;
}

// The kart's progress less that of slot 0's kart, in waypoints, when the
// rubber band may act on it.
u32 LeaderDiff(const TruckData* data, f32* diff) {
    const PlayerRecord* leader = Players_GetRecord(0);
    if (data->slot < 1 || leader == nullptr || TruckMain_IsExiting()) return 0;
    *diff = static_cast<f32>(data->waypointCounter) - static_cast<f32>(Truck_GetWaypointCounter(leader->kart));
    return 1;
}

void Stuck(AiController* ai, const TruckData* data) {
    Vector3d at, up;
    AxesOf(data, &at, &up);
    // A kart at a standstill against a wall while racing is as stuck as one
    // that is out or has finished: all are put back.
    const u32 stuck = up.y < 0.0f || data->speed < kStuckSpeed;
    ai->stuckTimer = stuck ? ai->stuckTimer + Game_GetFrameTime() : 0.0f;
}

// Now and then a held boost goes off, as the person's boost button does it.
void RandomBoost() {
    if (Crt_Rand() % 100 != 0) return;
    if (RaceControls* controls = Truck_GetRaceControls()) controls->boost = 1;
}

u32 HasUsableWeapon(GameObject* kart, const TruckData* data) {
    for (u32 n = 0; n < data->weaponCount; ++n)
        if (Truck_IsWeaponUsable(kart, n)) return 1;
    return 0;
}

// A rival close ahead draws the weapon of slot 1 (seldom) or 0, one close
// behind that of slot 2 (seldom); the kart fires the chosen slot this frame.
void Attack(AiController* ai, GameObject* kart, const TruckData* data, const Vector3d* p) {
    // The kart's weapon must have ammunition; a kart whose chosen weapon ran
    // dry still fights with the others it holds.
    if (!HasUsableWeapon(kart, data)) return;
    ai->attackFired = ai->reserved = 0;
    Vector3d at, up;
    AxesOf(data, &at, &up);
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        const PlayerRecord* r = Players_GetRecord(i);
        GameObject* other = r ? r->kart : nullptr;
        if (other == kart || !Truck_IsTruck(other)) continue;
        const Vector3d q = PositionOf(other);
        if (Vector3d_Distance(&q, p) >= kAttackRange) continue;
        Vector3d dir;
        Vector3d_Sub(&dir, &q, p);
        Vector3d_Normalize(&dir);
        const i32 slot =
            Ai_ChooseAttackSlot(Vector3d_Dot(&at, &dir), Truck_IsWeaponUsable(kart, 1), Truck_IsWeaponUsable(kart, 2));
        if (slot < 0) continue;
        Truck_SelectWeapon(kart, static_cast<u32>(slot));
        ai->attackFired = 1;
        return;
    }
}

}  // namespace

AiController* Ai_Create(GameObject* kart, AiController* slot) {
    AiController* ai = slot ? slot : static_cast<AiController*>(Mem_CallocAligned(sizeof(AiController), 16));
    if (ai == nullptr) return nullptr;
    *ai = {};
    const RacingLineWaypoint* first = RacingLine_GetCount() ? RacingLine_GetWaypoint(0) : nullptr;
    ai->waypoint = first;
    ai->nextWaypoint = first ? RacingLine_Next(first) : nullptr;
    ai->previousWaypoint = first ? RacingLine_Previous(first) : nullptr;
    ai->modeA = ai->modeB = 2;
    ai->kart = kart;
    const TruckData* data = Truck_GetData(kart);
    const i32 s = data ? static_cast<i32>(data->slot) : 0;
    ai->catchUpTimeScale = RaceSetup_GetCatchUpTimeScale(s);
    ai->catchUpTimeBase = RaceSetup_GetCatchUpTimeBase(s);
    ai->catchUpSpeed = RaceSetup_GetCatchUpSpeed(s);
    ai->slowDownTimeScale = RaceSetup_GetSlowDownTimeScale(s);
    ai->slowDownTimeBase = RaceSetup_GetSlowDownTimeBase(s);
    ai->slowDownSpeed = RaceSetup_GetSlowDownSpeed(s);
    ai->rubberBandMode = static_cast<u32>(RaceSetup_GetRubberBandMode(s));
    ai->spread = 0.5f * Math_RandomSigned() + 0.5f;
    ai->half = 0.5f;
    // Each driver first heads for its own spot across the start line.
    if (first) {
        const f32 across = Math_RandomSigned() * first->halfWidth;
        ai->targetPoint = {first->position.x + first->lateral.x * across, first->position.y + first->lateral.y * across,
                           first->position.z + first->lateral.z * across};
    }
    return ai;
}

void Ai_Destroy(AiController* ai) { Mem_FreeAligned(ai); }

u32 Ai_AdvanceWaypoint(AiController* ai, u32 force) {
    TruckData* data = ai ? Truck_GetData(ai->kart) : nullptr;
    if (data == nullptr || ai->waypoint == nullptr) return 0;
    const Vector3d p = PositionOf(ai->kart);
    const AiWaypoint w = ToAi(ai->waypoint);
    const u32 near = Ai_ShouldAdvance(ai, &p, &w);
    Truck_SetLineValue(ai->kart, Vector3d_Distance(&w.position, &p));
    const u32 count = RacingLine_GetCount();
    const RacingLineWaypoint* own = count ? RacingLine_GetWaypoint(data->currentWaypoint % count) : nullptr;
    const u32 justBeforeOwn = own && ai->waypoint == RacingLine_Previous(own);
    if (!force && (!near || own == nullptr || (!justBeforeOwn && Truck_GetLineValue(ai->kart) >= kAdvanceRange))) {
        Stuck(ai, data);
        return 0;
    }
    ai->waypoint = RacingLine_Next(ai->waypoint);
    const AiWaypoint next = ToAi(ai->waypoint);
    Ai_ShouldAdvance(ai, &p, &next);
    if (ai->waypoint->index == 1 && Truck_IsOut(ai->kart) && Truck_GetLineValue(ai->kart) >= kOutLineValue)
        Truck_SetLineValue(ai->kart, kOutLineValue);
    return 1;
}

void Ai_Update(AiController* ai) {
    TruckData* data = ai ? Truck_GetData(ai->kart) : nullptr;
    if (data == nullptr || data->vehicle == nullptr || ai->waypoint == nullptr) return;
    const Vector3d p = PositionOf(ai->kart);
    Vector3d at, up;
    AxesOf(data, &at, &up);
    AiKartView view = {p, at, data->speed, Truck_GetTopSpeed(ai->kart), 0, 0.0f, RacingLine_GetCount()};
    view.rubberBand = LeaderDiff(data, &view.leaderDiff);
    const AiRival rival = NearestRival(ai->kart, &p);
    const AiWaypoint target = ToAi(ai->waypoint), previous = ToAi(Ai_GetPreviousWaypoint(ai));
    Ai_Drive(ai, &view, &previous, &target, &rival, Game_GetFrameTime());
    RandomBoost();
    Attack(ai, ai->kart, data, &p);
}

f32 Ai_GetSteer(const AiController* ai) { return ai ? ai->steer : 0.0f; }
f32 Ai_GetPedal(const AiController* ai) { return ai ? ai->pedal : 0.0f; }
u32 Ai_GetOutputC(const AiController* ai) { return ai ? ai->outputC : 0; }
u32 Ai_GetAttackFired(const AiController* ai) { return ai ? ai->attackFired : 0; }
u32 Ai_GetReserved(const AiController* ai) { return ai ? ai->reserved : 0; }

const RacingLineWaypoint* Ai_GetPreviousWaypoint(const AiController* ai) {
    return ai && ai->waypoint ? RacingLine_Previous(ai->waypoint) : nullptr;
}
