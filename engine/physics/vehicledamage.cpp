/*
 * Keeps a health value for each damage zone of a vehicle and shows it by moving the zone's model
 * to one of three key times. A hit point is turned into a zone by its direction from the root
 * frame, and the scaled damage is then taken from that zone. Recovery and fixed damage levels work
 * on all zones at once. Zones may lack a model, so each use of one is checked first.
 */
#include <cmath>

#include "engine/objects/framenode.h"
#include "engine/physics/vehicle.h"
#include "engine/scene/scene.h"

namespace {

constexpr f32 kFullHealth = 100.0f;
constexpr f32 kBand = 0.3f;  // of the hit direction's cosine, between the zone rows and columns
// By row (front, middle, rear) and column (left, middle, right).
constexpr u32 kZones[9] = {DAMAGE_LEFT_FRONT, DAMAGE_FRONT, DAMAGE_RIGHT_FRONT, DAMAGE_LEFT,      DAMAGE_FRONT,
                           DAMAGE_RIGHT,      DAMAGE_LEFT_REAR, DAMAGE_REAR, DAMAGE_RIGHT_REAR};
// Health caps of the damage levels 0, 1, 2.
constexpr f32 kLevelCaps[3] = {100.0f, 90.0f, 40.0f};

// The limits belong to the worse state: 90.5 gives 0, exactly 90 gives 1 and exactly 40 gives 2.
// The caps of levels 1 and 2 rely on this to land in their own states.
i32 StateOf(f32 health) { return health > 90.0f ? 0 : health > 40.0f ? 1 : 2; }

void ShowState(RaycastVehicle* vehicle, u32 zone) {
    if (vehicle->damageModels[zone]) Scene_SetTimeToKey(vehicle->damageModels[zone], StateOf(vehicle->damageHealth[zone]));
}

// 0.5 falls in band 0, 0 in band 1 and -0.5 in band 2.
u32 Band(f32 value) { return value > kBand ? 0 : value > -kBand ? 1 : 2; }

}  // namespace

// The vehicle is not checked here, so callers must pass a valid one. The point must be in the same
// space as the root frame's position.
u32 Vehicle_GetDamageZone(const RaycastVehicle* vehicle, const f32 point[3]) {
    Vector3d origin;
    Vector3d at;
    Vector3d up;
    FrameNode_GetPosition(vehicle->rootFrame, &origin);
    FrameNode_GetAxes(vehicle->rootFrame, &at, &up);
    Vector3d d{point[0] - origin.x, point[1] - origin.y, point[2] - origin.z};
    // A hit at the kart's own origin has no direction: it counts as frontal.
    if (Vector3d_LengthSquared(&d) == 0.0f) return DAMAGE_FRONT;
    // With unit length the dot product below is the cosine that kBand is measured against.
    Vector3d_Normalize(&d);
    Vector3d side;
    Vector3d_Cross(&side, &d, &at);
    // The dot product picks the row and the cross product's y the column. A dot of 0 with side.y
    // at -1 gives 1 * 3 + 2 = 5, the right side. A hit mostly from above or below lands in the
    // centre entry and counts as frontal.
    return kZones[Band(Vector3d_Dot(&d, &at)) * 3 + Band(side.y)];
}

f32 Vehicle_ApplyDamage(RaycastVehicle* vehicle, const f32* point, f32 amount) {
    // With damage switched off or no hit point, the amount goes back to the caller unscaled.
    if (!vehicle || !vehicle->damageEnabled || !point) return amount;
    const u32 zone = Vehicle_GetDamageZone(vehicle, point);
    // An amount of 20 with a multiplier of 1.5 gives 30, which takes a zone from 100 to 70 and
    // into state 1.
    const f32 damage = amount * vehicle->damageMultipliers[zone];
    // A zone without a model loses no health, but the caller still gets the scaled damage.
    if (!vehicle->damageModels[zone]) return damage;
    vehicle->damageHealth[zone] -= damage;
    ShowState(vehicle, zone);
    return damage;
}

void Vehicle_RecoverDamage(RaycastVehicle* vehicle, f32 amount) {
    if (!vehicle || !vehicle->damageEnabled) return;
    for (u32 zone = 0; zone < VEHICLE_DAMAGE_ZONES; ++zone) {
        // Capped at full health, so 95 plus 10 gives 100.
        vehicle->damageHealth[zone] = std::fmin(vehicle->damageHealth[zone] + amount, kFullHealth);
        ShowState(vehicle, zone);
    }
}

void Vehicle_SetDamageLevel(RaycastVehicle* vehicle, u32 level) {
    // Levels above 2 are refused because the cap table has only three entries.
    if (!vehicle || level > 2) return;
    for (u32 zone = 0; zone < VEHICLE_DAMAGE_ZONES; ++zone) {
        // Health is only ever lowered: level 1 turns 100 into 90 but leaves 60 alone.
        vehicle->damageHealth[zone] = std::fmin(vehicle->damageHealth[zone], kLevelCaps[level]);
        if (vehicle->damageModels[zone]) Scene_SetTimeToKey(vehicle->damageModels[zone], static_cast<i32>(level));
    }
}

// Every entry of out is written, with null for a zone that has no model. The instances are created
// under parentFrame, and the vehicle's own models stay where they are.
void Vehicle_GetDamageSlotNodes(RaycastVehicle* vehicle, LwsScene* out[VEHICLE_DAMAGE_ZONES], FrameNode* parentFrame) {
    if (!vehicle || !out) return;
    for (u32 zone = 0; zone < VEHICLE_DAMAGE_ZONES; ++zone)
        out[zone] = vehicle->damageModels[zone] ? Scene_CreateInstance(vehicle->damageModels[zone], parentFrame) : nullptr;
}
