// The kart record's values as the HUD, the race and the world objects read
// and write them: 0 for an object that is not a kart, and a write to one is
// dropped.
#include <algorithm>

#include "engine/physics/physicsbody.h"
#include "engine/physics/vehicle.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdamage.h"
#include "game/race/kart/truckdata.h"
#include "game/race/players.h"

namespace {

// Runs field on the kart's record, or returns T{} when Truck_GetData gives null: 0 for numbers, a
// null pointer for pointer types. Callers name T themselves because it cannot be deduced from the
// lambda. A 0 from a getter built on this may be the stored value or mean that there is no record,
// so code that must tell the two apart has to check the object first.
template <typename T, typename F>
T Read(GameObject* truck, F field) {
    const TruckData* data = Truck_GetData(truck);
    return data ? field(data) : T{};
}

// Hands field the writable record, or skips it when there is none, so a lambda passed here may use
// its pointer unchecked. Nothing is reported back, and the caller cannot tell that a write was
// dropped.
template <typename F>
void Write(GameObject* truck, F field) {
    if (TruckData* data = Truck_GetData(truck)) field(data);
}

}  // namespace

f32 Truck_GetSpeed(GameObject* truck) {
    return Read<f32>(truck, [](const TruckData* d) { return d->speed; });
}
f32 Truck_GetHealth(GameObject* truck) {
    return Read<f32>(truck, [](const TruckData* d) { return d->health; });
}
u32 Truck_GetHeldPickup(GameObject* truck) {
    return Read<u32>(truck, [](const TruckData* d) { return d->heldPickup; });
}
u32 Truck_GetTurboLevel(GameObject* truck) {
    return Read<u32>(truck, [](const TruckData* d) { return d->turboLevel; });
}
f32 Truck_GetBrakeTemperature(GameObject* truck) {
    return Read<f32>(truck, [](const TruckData* d) { return d->brakeTemperature; });
}
f32 Truck_GetWater(GameObject* truck) {
    return Read<f32>(truck, [](const TruckData* d) { return d->water; });
}
void Truck_SetHeldPickup(GameObject* truck, u32 kind) {
    Write(truck, [kind](TruckData* d) { d->heldPickup = kind; });
}
void Truck_SetTurboLevel(GameObject* truck, u32 level) {
    Write(truck, [level](TruckData* d) { d->turboLevel = level; });
}
// Stored without a clamp, unlike the water, so keeping the value in range is up to the caller.
void Truck_SetHealthRaw(GameObject* truck, f32 health) {
    Write(truck, [health](TruckData* d) { d->health = health; });
}
void Truck_SetWater(GameObject* truck, f32 level) {
    // A level of 1.4 is stored as 1 and -0.2 as 0. Truck_WaterBrakeControls drains the same field
    // and stops at 0 as well.
    Write(truck, [level](TruckData* d) { d->water = std::clamp(level, 0.0f, 1.0f); });
}
// The flag does more than light the lamps: Truck_UpdateBrakeHeat treats it like the handbrake, so
// slowing down while it is set heats water brakes.
void Truck_SetBrakeFlag(GameObject* truck, u32 on) {
    Write(truck, [on](TruckData* d) { d->brakeFlag = on; });
}
u32 Truck_GetCurrentLap(GameObject* truck) {
    return Read<u32>(truck, [](const TruckData* d) { return d->currentLap; });
}
f32 Truck_GetBestLapTime(GameObject* truck) {
    return Read<f32>(truck, [](const TruckData* d) { return d->bestLapTime; });
}
f32 Truck_GetPreviousLapTime(GameObject* truck) {
    return Read<f32>(truck, [](const TruckData* d) { return d->previousLapTime; });
}
u32 Truck_GetCurrentWaypoint(GameObject* truck) {
    return Read<u32>(truck, [](const TruckData* d) { return d->currentWaypoint; });
}
// The answer is worked out by Truck_IsWreckedData from the record on each call, so there is no
// flag here to set.
u32 Truck_IsWrecked(GameObject* truck) {
    return Read<u32>(truck, [](const TruckData* d) { return Truck_IsWreckedData(d); });
}
f32 Truck_GetDamageFlash(GameObject* truck) {
    return Read<f32>(truck, [](const TruckData* d) { return d->damageFlash; });
}
u32 Truck_IsComputerDriven(GameObject* truck) {
    return Read<u32>(truck, [](const TruckData* d) { return d->computerDriven; });
}
// The const on the record covers only the pointer stored in it, so callers can still change the
// player record they get.
PlayerRecord* Truck_GetPlayerRecord(GameObject* truck) {
    return Read<PlayerRecord*>(truck, [](const TruckData* d) { return d->playerRecord; });
}
f32 Truck_GetLineValue(GameObject* truck) {
    return Read<f32>(truck, [](const TruckData* d) { return d->lineValue; });
}
void Truck_SetLineValue(GameObject* truck, f32 value) {
    Write(truck, [value](TruckData* d) { d->lineValue = value; });
}
void Truck_SetTurboTime(GameObject* truck, f32 seconds) {
    Write(truck, [seconds](TruckData* d) { d->turboTime = seconds; });
}
f32 Truck_GetTurboSpeed(GameObject* truck) {
    return Read<f32>(truck, [](const TruckData* d) { return d->turboSpeed; });
}
u32 Truck_GetShield(GameObject* truck) {
    return Read<u32>(truck, [](const TruckData* d) { return d->shieldUp; });
}
void Truck_SetShield(GameObject* truck, u32 up) {
    Write(truck, [up](TruckData* d) { d->shieldUp = up; });
}
f32 Truck_GetInvincibleTime(GameObject* truck) {
    return Read<f32>(truck, [](const TruckData* d) { return d->invincibleTime; });
}
AnimInstance* Truck_GetAnimWeapon(GameObject* truck) {
    return Read<AnimInstance*>(truck, [](const TruckData* d) { return d->animWeapon; });
}
// Only the pointer is stored. The one it replaces is overwritten without being released here, and
// null is a valid value meaning no weapon.
void Truck_SetAnimWeapon(GameObject* truck, AnimInstance* anim) {
    Write(truck, [anim](TruckData* d) { d->animWeapon = anim; });
}
// Writes out in every case, with Vector3d{} for an object without a record, so out must point to
// real storage.
void Truck_GetGroundPoint(GameObject* truck, Vector3d* out) {
    *out = Read<Vector3d>(truck, [](const TruckData* d) { return d->groundPoint; });
}
void Truck_RefreshPlace(GameObject* truck) {
    Write(truck, [](TruckData* d) {
        // The place is a copy and goes stale when racePosition changes, until the next call. A
        // kart without a player record keeps the place it had.
        if (d->playerRecord) d->place = d->playerRecord->racePosition;
    });
}
void Truck_KeepHeading(GameObject* truck) {
    Write(truck, [](TruckData* d) {
        // Without a vehicle there is no chassis to ask, and the earlier start heading stays.
        if (d->vehicle == nullptr) return;
        f32 at[3], up[3];
        // The call fills both axes, but only at is kept. It is a snapshot of the chassis as it
        // stands now, so turning the kart later does not change the start heading.
        Physics_GetOrientationAxes(Vehicle_GetChassisBody(d->vehicle), at, up);
        d->startHeading = {at[0], at[1], at[2]};
    });
}
u32 Truck_GetMoney(GameObject* truck) {
    return Read<u32>(truck, [](const TruckData* d) { return d->money; });
}
void Truck_SetMoney(GameObject* truck, u32 money) {
    Write(truck, [money](TruckData* d) { d->money = money; });
}
void Truck_SetTurboSpeed(GameObject* truck, f32 speed) {
    Write(truck, [speed](TruckData* d) { d->turboSpeed = speed; });
}
void Truck_SetInvincibleTime(GameObject* truck, f32 seconds) {
    Write(truck, [seconds](TruckData* d) { d->invincibleTime = seconds; });
}
f32 Truck_GetRevRatio(GameObject* truck) {
    return Read<f32>(truck, [](const TruckData* d) {
        // A missing vehicle becomes a top of 0, so the one test below covers both cases and
        // prevents a division by zero.
        const f32 top = d->vehicle ? Vehicle_GetMaximumDisplayRpm(d->vehicle) : 0.0f;
        // With a top of 8000, a smoothed value of 6000 gives 0.75. There is no upper clamp, so
        // 8400 gives 1.05.
        return top > 0.0f ? d->smoothedEngine / top : 0.0f;
    });
}
u32 Truck_IsDriverHidden(GameObject* truck) {
    return Read<u32>(truck, [](const TruckData* d) { return d->driverHidden; });
}
void Truck_SetDriverHidden(GameObject* truck, u32 hidden) {
    Write(truck, [hidden](TruckData* d) { d->driverHidden = hidden; });
}
