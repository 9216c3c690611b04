/*
 * Carries hits and pickups from a kart's record to its objects. The functions working on TruckData
 * settle the numbers, and the code here passes the results to the vehicle, physics body, sounds,
 * animations and effects. A weapon hit goes through damage, star drop, upward throw and driver
 * reaction, then the cooldown, the shield and last the wreck check, which can drop stars again.
 * Each entry point does nothing for an object without a kart record.
 */
#include "game/race/kart/truckhit.h"

#include <cmath>
#include <cstdio>

#include "engine/objects/collisionevents.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/matrix.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/vehicle.h"
#include "engine/platform/soundbank.h"
#include "engine/scene/sceneobjects.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/mine.h"
#include "game/race/kart/missile.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdamage.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckdriveranim.h"
#include "game/race/kart/truckpickup.h"
#include "game/race/kart/truckpickupuse.h"
#include "game/race/kart/truckspeech.h"
#include "game/race/kart/truckwreck.h"
#include "game/race/kart/weaponanim.h"
#include "game/race/trackconfig.h"
#include "game/race/truckmain.h"
#include "game/race/world/effects.h"
#include "game/race/world/pickupobject.h"

namespace {

constexpr u32 STAR_GROUP = 8;

Vector3d Position(GameObject* truck) {
    Vector3d p;
    Truck_GetPosition(truck, &p);
    return p;
}

// A dropped star: made from its description, which is read from the
// track's object folder when no star has been made yet (the first star is
// then the description's prototype).
GameObject* MakeStar() {
    const char* name = Effects_GetStarEquivalent();
    ObjectPool* pool = TruckMain_GetDynamicPool();
    if (GameObject* star = Object_CreateByName(name, nullptr, nullptr, nullptr, pool)) return star;
    const TrackSettings* track = TruckMain_GetTrackSettings();
    if (!track || !track->configRoot[0]) return nullptr;
    // The path is cut if it doesn't fit. With a root that fills its array, 59 characters remain
    // for the name after the backslash, ".cfg" and the terminator.
    char file[sizeof track->configRoot + 64];
    std::snprintf(file, sizeof file, "%s\\%s.cfg", track->configRoot, name);
    return ObjectDesc_Load(file, nullptr, pool);
}

u32 StarsToDrop() {
    // A negative setting has to become 0 before the cast: -1 would turn into 4294967295 stars.
    const i32 n = Effects_GetNumberToDrop();
    return n > 0 ? static_cast<u32>(n) : 0;
}

}  // namespace

u32 Truck_IsVulnerable(GameObject* truck) {
    const TruckData* data = Truck_GetData(truck);
    return data && Truck_IsVulnerableData(data);
}

void Truck_ApplyDamage(GameObject* truck, const Vector3d* point, f32 amount) {
    TruckData* data = Truck_GetData(truck);
    if (!data) return;
    // The vehicle returns the damage it dealt, which is what the record loses, not the raw amount.
    // Vulnerability isn't tested here, so callers must do that first, as Truck_HitByObject does.
    const f32 dealt = Vehicle_ApplyDamage(data->vehicle, &point->x, amount);
    Vehicle_SetDamageLevel(data->vehicle, Truck_TakeDamage(data, dealt, GameData_GetDamageFlash()));
}

void Truck_CheckWreck(GameObject* truck) {
    TruckData* data = Truck_GetData(truck);
    if (!data) return;
    // The refill comes before the wreck test, so damage taken earlier in the same hit is gone when
    // the record is examined.
    if (!GameData_GetUseDamage()) Truck_SetHealth(truck, 100.0f);
    if (!Truck_CheckWreckData(data, GameData_GetUseDamage(), GameData_GetUseExplosion())) return;
    Truck_ShowDriverAnim(truck);
    Truck_ResetAnimWeapon(truck, 0);
    // A wreck in the air casts no shadow and has lost its wheels.
    Object_SetFlags(truck, OBJECT_SHADOW, 0);
    Truck_ShowWheels(truck, 0);
    // Applied after the throw in Truck_HitByObject, which sets the velocity outright; the other
    // way round the throw would wipe out this impulse.
    const f32 impulse[3] = {0.0f, 10000.0f, 0.0f};
    if (truck->body) Physics_ApplyImpulse(truck->body, impulse);
    Truck_DropStars(truck, StarsToDrop());
}

void Truck_HitByObject(GameObject* truck, GameObject* other, u32 fromContact) {
    TruckData* data = Truck_GetData(truck);
    if (!data || !Truck_IsVulnerableData(data)) return;
    const u32 mine = Mine_IsMine(other), missile = Missile_IsMissile(other);
    if (mine || missile || HomingMissile_IsHomingMissile(other)) {
        // The kart's own position stands in for the point of impact unless the hit comes from a
        // contact. Object_GetCollisionPoint takes no object, so it is asked only then.
        Vector3d point = Position(truck);
        if (fromContact) Object_GetCollisionPoint(&point);
        if (missile) Truck_ApplyDamage(truck, &point, Missile_GetDamage(other));
        if (mine) Truck_ApplyDamage(truck, &point, Mine_GetDamage(other));
        Truck_DropStars(truck, StarsToDrop());
        // This replaces the velocity instead of adding to it: a kart driving at 40 loses all of
        // its forward motion and rises at 10.
        const f32 up[3] = {0.0f, 10.0f, 0.0f};
        if (truck->body) Physics_SetLinearVelocity(truck->body, up);
        Truck_SetDriverAnim(truck, DRIVER_HIT);
        SoundBank_Play(Truck_VehicleSoundId(data->slot, TRUCK_SOUND_HIT), 1.0f, 24000, truck->frame);
        Truck_SayImpact(truck);
    }
    data->hitCooldown = 0.5f;
    Truck_SetShield(truck, 0);
    Truck_CheckWreck(truck);
}

u32 Truck_DropStars(GameObject* truck, u32 count) {
    TruckData* data = Truck_GetData(truck);
    if (!data || !truck->frame) return 0;
    Vector3d at, up, offsets[TRUCK_MAX_DROP], velocities[TRUCK_MAX_DROP];
    FrameNode_GetWorldAxes(truck->frame, &at, &up);
    // The count returned must not exceed TRUCK_MAX_DROP, the size of both arrays. Offsets and
    // velocities share an index, one pair for each star.
    const u32 n = Truck_TakeStarsToDrop(data, count, &at, offsets, velocities);
    if (n == 0) return 0;
    // Each star is made where a spawn frame stands, around the kart.
    FrameNode* spawn = FrameNode_Create(Object_GetRootFrame());
    FrameNode* before = Object_GetSpawnFrame();
    Object_SetSpawnFrame(spawn);
    const Vector3d p = Position(truck);
    for (u32 i = 0; i < n; ++i) {
        Vector3d place;
        // Offsets are added in world axes: a kart at (100, 2, 50) with offset (3, 0, 0) puts the
        // star at (103, 2, 50).
        Vector3d_Add(&place, &p, &offsets[i]);
        FrameNode_SetWorldPosition(spawn, &place);
        GameObject* star = MakeStar();
        // A star without a physics body can't be thrown, so it is passed over and the loop goes on
        // to the next.
        if (!star || !star->body) continue;
        Object_SetTransform(star, &place, nullptr, nullptr);
        Physics_SetPhantom(star->body, false);
        Physics_SetPinned(star->body, false);
        Physics_SetCollisionGroup(star->body, STAR_GROUP);
        Physics_SetLinearVelocity(star->body, &velocities[i].x);
        PickupObject_Drop(star);
        Physics_WatchContacts(Game_GetPhysicsWorld(), star->body);
    }
    // The spawn frame is a shared setting, so the earlier one goes back before the temporary frame
    // is destroyed. A return inside the loop would skip this and leave later objects spawning at
    // the wrong frame.
    Object_SetSpawnFrame(before);
    FrameNode_Destroy(spawn);
    return 1;
}

void Truck_ApplyPickup(GameObject* truck, u32 kind, u32 amount) {
    TruckData* data = Truck_GetData(truck);
    if (!data) return;
    // Kept because Truck_ApplyPickupData changes the record in place; comparing the two values
    // reveals a repair without looking at the kind.
    const f32 health = data->health;
    const PickupFlash flash = Truck_ApplyPickupData(data, kind, amount);
    // A repair mends the bodywork with the health.
    if (data->health != health) Truck_SetHealth(truck, data->health);
    if (!flash.show) return;
    const Vector3d p = Position(truck);
    Effects_RingBurst(&p, flash.colour[0], flash.colour[1], flash.colour[2], flash.colour[3]);
}
