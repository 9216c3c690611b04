/*
 * Drops a mine under a kart and runs it as an object with two states. Mine_Fire finds the ground
 * and spawns the model; Mine_Constructor attaches the record that later steps reach through
 * MineOf. While armed, Mine_Update emits sparks and counts the lifetime down. A contact or the end
 * of that time only switches the state, and the next update spawns the explosion and destroys the
 * object.
 */
#include "game/race/kart/mine.h"

#include "engine/core/memory.h"
#include "engine/draw/particle.h"
#include "engine/objects/collisionevents.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/scalar.h"
#include "engine/physics/physicsray.h"
#include "engine/platform/sound.h"
#include "engine/platform/soundbank.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckweapons.h"
#include "game/race/kart/weaponmodel.h"
#include "game/race/kart/weaponsdata.h"
#include "game/race/world/effects.h"
#include "game/race/world/explosionpool.h"

namespace {

enum MineState : u32 { MINE_ARMED = 1, MINE_EXPLODING = 2 };

struct Mine {
    u32 state;
    f32 sparkTimer;
    Sound* fizz;
    f32 lifetime;
    f32 damage;
};

WeaponModel g_model;

constexpr ProjectileType kMine = {Mine_Constructor, Mine_Destructor, Mine_Update, Mine_Collision};

// Null for an object that Mine_Constructor did not build and for a mine whose record could not be
// allocated, so callers test the result.
Mine* MineOf(GameObject* object) { return Mine_IsMine(object) ? static_cast<Mine*>(object->userData) : nullptr; }

void Fizz(GameObject* object) {
    Vector3d p;
    Object_GetTransform(object, &p, nullptr, nullptr);
    const f32 v[3] = {2.0f * Math_RandomSigned(), 2.0f, 2.0f * Math_RandomSigned()};
    const f32 size[2] = {1.0f, 1.0f};
    Particle* spark = Particle_Create(nullptr, Effects_GetMineFizz(), &p.x, v, size, 1.0f, 1.0f, 1.0f, 1.0f, 3.0f);
    if (spark) Particle_SetSpin(spark, 720.0f + 360.0f * Math_RandomSigned());
}

}  // namespace

void Mine_Register() { Callback_Register("Mine_Fire", Mine_Fire); }

void Mine_LoadModel(const char* fileName) { WeaponModel_Load(&g_model, fileName, 1.3f); }

void Mine_FreeModel() { WeaponModel_Free(&g_model); }

void Mine_Fire(GameObject* truck, u32, u32) {
    if (!Truck_IsTruck(truck)) return;
    Vector3d outlet;
    Truck_GetOutletWorld(truck, &outlet);
    // The ray reaches 100 units down: with ground at height 4 the mine is placed at 5.5.
    const f32 below[3] = {outlet.x, outlet.y - 100.0f, outlet.z};
    Vector3d place, normal;
    // With no ground under the outlet the mine stays at the outlet.
    if (Physics_PickRay(0, &outlet.x, below, &place.x, &normal.x)) {
        place.y += 1.5f;
    } else {
        place = outlet;
    }
    Vector3d at, up;
    FrameNode_GetWorldAxes(truck->frame, &at, &up);
    GameObject* mine = WeaponModel_Spawn(&g_model, &kMine, nullptr, &place, &up, &at);
    Mine* record = MineOf(mine);
    if (!record) return;
    // Set here because the constructor is not given the kart. The mine keeps this value even if
    // the kart's weapon changes later.
    record->damage = Truck_GetWeaponDamage(truck);
    Sound_Play(Truck_GetWeaponSound(truck), truck->frame);
}

u32 Mine_IsMine(GameObject* object) { return object && object->constructor == Mine_Constructor && object->userData; }

f32 Mine_GetDamage(GameObject* object) {
    const Mine* record = MineOf(object);
    return record ? record->damage : 0.0f;
}

u32 Mine_GetState(GameObject* object) {
    const Mine* record = MineOf(object);
    return record ? record->state : 0;
}

void Mine_Constructor(GameObject* object, ObjectParams*) {
    auto* record = static_cast<Mine*>(Mem_CallocAligned(sizeof(Mine), 16));
    object->userData = record;
    if (!record) return;
    record->state = MINE_ARMED;
    record->sparkTimer = 0.1f;
    record->lifetime = MINE_LIFETIME;
    record->fizz = SoundBank_Play(WEAPON_SOUND_MINE_FIZZING, 1.0f, 24000, object->frame);
}

void Mine_Destructor(GameObject* object) {
    Mine* record = MineOf(object);
    // The record holds the only pointer to the sound here, so the release comes before the record
    // is freed.
    if (record) Sound_Release(record->fizz);
    Mem_FreeAligned(object->userData);
    object->userData = nullptr;
}

void Mine_Update(GameObject* object, f32) {
    Mine* record = MineOf(object);
    if (!record) return;
    const f32 dt = Game_GetFrameTime();
    if (record->state == MINE_ARMED) {
        record->sparkTimer -= dt;
        if (record->sparkTimer <= 0.0f) {
            // Restarting from 0.1 gives at most one spark per update: a frame of 0.25 seconds
            // still makes one, not two.
            record->sparkTimer = 0.1f;
            Fizz(object);
        }
        record->lifetime -= dt;
        if (record->lifetime < 0.0f) record->state = MINE_EXPLODING;
        return;
    }
    Vector3d p;
    Object_GetTransform(object, &p, nullptr, nullptr);
    const Vector3d up = {0.0f, 1.0f, 0.0f}, at = {0.0f, 0.0f, 1.0f};
    ExplosionPool_Spawn(&p, &up, &at);
    WeaponModel_Destroy(object);
}

// Reacts to a contact only while armed, so further contacts change nothing. The mine is hidden at
// once, and Mine_Update makes the explosion.
void Mine_Collision(GameObject* object, GameObject*, u32) {
    Mine* record = MineOf(object);
    if (!record || record->state != MINE_ARMED || Object_GetCollisionKind() != COLLISION_CONTACT) return;
    FrameNode_SetHidden(object->frame, 1);
    record->state = MINE_EXPLODING;
}
