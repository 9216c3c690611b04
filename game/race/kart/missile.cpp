/*
 * Launches missiles and homing missiles and flies both with the same code. A fire callback goes
 * through Launch, which spawns the model; the constructor attaches a record through Start, and
 * Launch then fills in what comes from the kart. Missile_Update calls Fly while the state is
 * flying. A collision, Missile_Explode or the end of the lifetime only switches the state, and the
 * next update spawns the explosion, removes the pair filter and destroys the object. The two kinds
 * differ in model, lifetime, loop sound and target.
 */
#include "game/race/kart/missile.h"

#include <algorithm>
#include <cmath>

#include "engine/core/memory.h"
#include "engine/draw/particle.h"
#include "engine/objects/collisionevents.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsworld.h"
#include "engine/platform/sound.h"
#include "engine/platform/soundbank.h"
#include "engine/scene/animinstance.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckweapons.h"
#include "game/race/kart/weaponanim.h"
#include "game/race/kart/weaponmodel.h"
#include "game/race/kart/weaponsdata.h"
#include "game/race/world/effects.h"
#include "game/race/world/explosionpool.h"

namespace {

enum MissileState : u32 { MISSILE_FLYING = 1, MISSILE_EXPLODING = 2 };

// One record for both kinds; a missile has no target.
struct Missile {
    u32 state;
    f32 smokeTimer;
    f32 lifetime;
    Vector3d velocity;
    // The kart that fired, kept so that Missile_Update can name its body when it removes the pair
    // filter.
    GameObject* owner;
    f32 damage;
    Sound* loop;
    GameObject* target;
};

WeaponModel g_missile;
WeaponModel g_homing;

constexpr ProjectileType kMissile = {Missile_Constructor, Missile_Destructor, Missile_Update, Missile_Collision};
// Only the constructor differs from kMissile, and that pointer is also how the two kinds are told
// apart later.
constexpr ProjectileType kHoming = {HomingMissile_Constructor, Missile_Destructor, Missile_Update,
                                    Missile_Collision};

Missile* MissileOf(GameObject* object) {
    return Missile_IsMissile(object) || HomingMissile_IsHomingMissile(object) ? static_cast<Missile*>(object->userData)
                                                                              : nullptr;
}

// Leaves smokeTimer at the allocation's zero, so the first update in flight already makes smoke.
Missile* Start(GameObject* object, f32 lifetime, u32 loopSound) {
    auto* record = static_cast<Missile*>(Mem_CallocAligned(sizeof(Missile), 16));
    object->userData = record;
    if (!record) return nullptr;
    record->state = MISSILE_FLYING;
    record->lifetime = lifetime;
    record->loop = SoundBank_Play(loopSound, 1.0f, 24000, object->frame);
    if (object->animation) {
        AnimInstance_SetAnimation(object->animation, 0);
        AnimInstance_Update(object->animation, 0.0f);
    }
    return record;
}

// Null when the shooter is not a truck or the missile has no record; the velocity, owner and
// damage are set only after the spawn, because the constructor is not given the kart.
GameObject* Launch(GameObject* truck, const WeaponModel* model, const ProjectileType* type) {
    if (!Truck_IsTruck(truck)) return nullptr;
    Vector3d start, at, up;
    Truck_GetOutletWorld(truck, &start);
    FrameNode_GetWorldAxes(truck->frame, &at, &up);
    GameObject* missile = WeaponModel_Spawn(model, type, Truck_GetWeaponAnim(truck), &start, &up, &at);
    Missile* record = MissileOf(missile);
    if (!record) return nullptr;
    Vector3d_Scale(&record->velocity, &at, Truck_GetWeaponSpeed(truck));
    record->owner = truck;
    record->damage = Truck_GetWeaponDamage(truck);
    // Missile_Update removes this filter again and must name the same two bodies.
    if (truck->body) Physics_AddPairFilter(Game_GetPhysicsWorld(), missile->body, truck->body);
    Sound_Play(Truck_GetWeaponSound(truck), truck->frame);
    return missile;
}

void Smoke(const Vector3d* p) {
    const f32 zero[3] = {0.0f, 0.0f, 0.0f};
    const f32 size[2] = {1.0f, 1.0f};
    Particle_Create(nullptr, Effects_GetMissileSmoke(), &p->x, zero, size, 1.0f, 1.0f, 1.0f, 1.0f, 0.25f);
}

// Turns the velocity's heading toward the target by at most the turn rate.
void Steer(Missile* record, const Vector3d* p, f32 dt) {
    // A plain missile leaves here, as does a homing one without a target or whose target has
    // finished: the heading then stays as it is.
    if (!record->target || Truck_IsFinished(record->target)) return;
    Vector3d goal;
    Truck_GetPosition(record->target, &goal);
    // Angles are measured from +z toward +x: a velocity of (0, 0, 10) has heading 0, and a goal
    // straight along +x gives about 1.57.
    const f32 heading = std::atan2(record->velocity.x, record->velocity.z);
    const f32 wanted = std::atan2(goal.x - p->x, goal.z - p->z);
    // Brings the difference into -pi to pi, so the missile turns the shorter way. Heading 3.0 and
    // wanted -3.0 differ by -6.0, which becomes a turn of about +0.28.
    f32 turn = std::remainder(wanted - heading, 6.28318531f);
    // In a frame of 0.02 seconds the limit is 2.5 * 0.02 = 0.05 radians.
    const f32 limit = HOMING_MISSILE_TURN_RATE * dt;
    turn = std::clamp(turn, -limit, limit);
    // Only the horizontal speed goes into the new x and z, so a turn changes neither that speed
    // nor velocity.y.
    const f32 speed = std::hypot(record->velocity.x, record->velocity.z);
    record->velocity.x = std::sin(heading + turn) * speed;
    record->velocity.z = std::cos(heading + turn) * speed;
}

void Fly(GameObject* object, Missile* record, f32 dt) {
    Object_AdvanceAnimation(object, dt);
    Vector3d p;
    Object_GetTransform(object, &p, nullptr, nullptr);
    record->smokeTimer -= dt;
    if (record->smokeTimer <= 0.0f) {
        record->smokeTimer = 0.02f;
        Smoke(&p);
    }
    Steer(record, &p, dt);
    const Vector3d up = {0.0f, 1.0f, 0.0f};
    // The model faces along the flattened velocity and so stays level. The length test keeps a
    // zero vector from being normalized.
    Vector3d at = {record->velocity.x, 0.0f, record->velocity.z};
    if (Vector3d_LengthSquared(&at) > 0.0f) Object_SetTransform(object, nullptr, &up, Vector3d_Normalize(&at));
    // The next point, 1.5 above the ground under it (kept as it is over a
    // hole).
    Vector3d next = {p.x + record->velocity.x * dt, p.y + record->velocity.y * dt, p.z + record->velocity.z * dt};
    // Starting 5 above the next point finds ground that rises ahead; ending 10 below it sets how
    // far a drop is followed. With a hit, the height comes from the ground and velocity.y has no
    // effect.
    const f32 from[3] = {next.x, next.y + 5.0f, next.z}, to[3] = {next.x, next.y - 10.0f, next.z};
    Vector3d ground, normal;
    if (Physics_PickRay(0, from, to, &ground.x, &normal.x)) next = {ground.x, ground.y + 1.5f, ground.z};
    Weapon_SweepTo(object, &p, &next, &up);
    record->lifetime -= dt;
    // Unlike Missile_Explode this does not hide the model, which stays visible until the next
    // update.
    if (record->lifetime < 0.0f) record->state = MISSILE_EXPLODING;
}

}  // namespace

void Missile_Register() {
    Callback_Register("Missile_Fire", Missile_Fire);
    Callback_Register("HomingMissile_Fire", HomingMissile_Fire);
}

void Missile_LoadModel(const char* fileName) { WeaponModel_Load(&g_missile, fileName, 1.0f); }
void Missile_FreeModel() { WeaponModel_Free(&g_missile); }
void HomingMissile_LoadModel(const char* fileName) { WeaponModel_Load(&g_homing, fileName, 1.3f); }
void HomingMissile_FreeModel() { WeaponModel_Free(&g_homing); }

void Missile_Fire(GameObject* truck, u32, u32) { Launch(truck, &g_missile, &kMissile); }

void HomingMissile_Fire(GameObject* truck, u32, u32) {
    Missile* record = MissileOf(Launch(truck, &g_homing, &kHoming));
    // Chosen once, at launch: Steer follows this kart and never picks another.
    if (record) record->target = Truck_FindTarget(truck);
}

u32 Missile_IsMissile(GameObject* object) {
    return object && object->constructor == Missile_Constructor && object->userData;
}

u32 HomingMissile_IsHomingMissile(GameObject* object) {
    return object && object->constructor == HomingMissile_Constructor && object->userData;
}

// A homing missile gives 0 here, although Launch stored the weapon's damage in its record too.
f32 Missile_GetDamage(GameObject* object) {
    const Missile* record = Missile_IsMissile(object) ? MissileOf(object) : nullptr;
    return record ? record->damage : 0.0f;
}

u32 Missile_GetState(GameObject* object) {
    const Missile* record = MissileOf(object);
    return record ? record->state : 0;
}

// Calling it again before the next update changes nothing more, as it only hides the model and
// sets the state.
void Missile_Explode(GameObject* object) {
    Missile* record = MissileOf(object);
    if (!record) return;
    FrameNode_SetHidden(object->frame, 1);
    record->state = MISSILE_EXPLODING;
}

GameObject* HomingMissile_GetTarget(GameObject* object) {
    const Missile* record = MissileOf(object);
    return record ? record->target : nullptr;
}

void Missile_Constructor(GameObject* object, ObjectParams*) {
    Start(object, MISSILE_LIFETIME, WEAPON_SOUND_MISSILE_FLYING);
}

void HomingMissile_Constructor(GameObject* object, ObjectParams*) {
    Start(object, HOMING_MISSILE_LIFETIME, WEAPON_SOUND_HOMING_MISSILE_FLYING);
}

void Missile_Destructor(GameObject* object) {
    Missile* record = MissileOf(object);
    // The loop sound is released while the record that holds it still exists.
    if (record) Sound_Release(record->loop);
    Mem_FreeAligned(object->userData);
    object->userData = nullptr;
}

// Ignores the seconds it is given and uses the game's frame time.
void Missile_Update(GameObject* object, f32) {
    Missile* record = MissileOf(object);
    if (!record) return;
    if (record->state == MISSILE_FLYING) {
        Fly(object, record, Game_GetFrameTime());
        return;
    }
    Vector3d p;
    Object_GetTransform(object, &p, nullptr, nullptr);
    const Vector3d up = {0.0f, 1.0f, 0.0f}, at = {0.0f, 0.0f, 1.0f};
    ExplosionPool_Spawn(&p, &up, &at);
    // Done before the destroy call, while object->body can still be named.
    if (record->owner && record->owner->body)
        Physics_RemovePairFilter(Game_GetPhysicsWorld(), object->body, record->owner->body);
    WeaponModel_Destroy(object);
}

// Penetration counts as well as contact, where a mine reacts to contact alone.
void Missile_Collision(GameObject* object, GameObject*, u32) {
    const CollisionKind kind = Object_GetCollisionKind();
    if (kind == COLLISION_CONTACT || kind == COLLISION_PENETRATION) Missile_Explode(object);
}
