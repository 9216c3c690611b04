/*
 * Gives a kart's animated weapon bodies that can hit things. Loading walks the animation's nodes
 * and makes a pinned sphere for each weapon node whose name carries a radius, tied to it by a
 * HitSphere record in userData. While the weapon's animation time is 0 the spheres rest; otherwise
 * each update sweeps the sphere from the node's last position to its present one. What the sweep
 * meets goes to the collision callback, which pushes, damages and throws sparks.
 */
#include "game/race/kart/weaponanim.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/crand.h"
#include "engine/core/memory.h"
#include "engine/core/tokenize.h"
#include "engine/draw/particle.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/objects/collisionevents.h"
#include "engine/physics/bodyplace.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsworld.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/objectmodel.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckhit.h"
#include "game/race/truckmain.h"
#include "game/race/world/effects.h"

namespace {

// A hit sphere rests in a group that collides with nothing (and as a
// phantom, since a body in no group would still meet bodies in none) and
// swings in the group that meets karts and scenery.
constexpr u32 GROUP_IDLE = 64;
constexpr u32 GROUP_SWINGING = 16;

enum HitSphereState : u32 { SPHERE_IDLE = 0, SPHERE_SWINGING = 1 };

// One sphere's link to its node. lastPosition is the node's world position at the previous update,
// not where the body stopped, and push is the impulse per unit moved.
struct HitSphere {
    u32 state;
    GameObject* kart;
    FrameNode* node;
    f32 damage;
    Vector3d lastPosition;
    f32 push;
};

HitSphere* SphereOf(GameObject* object) {
    return Object_IsWeaponAttachment(object) ? static_cast<HitSphere*>(object->userData) : nullptr;
}

Vector3d NodePosition(FrameNode* node) {
    Vector3d p = {0.0f, 0.0f, 0.0f};
    FrameNode_GetWorldPosition(node, &p);
    return p;
}

void SetIdle(GameObject* object, u32 idle) {
    Physics_SetCollisionGroup(object->body, idle ? GROUP_IDLE : GROUP_SWINGING);
    Physics_SetPhantom(object->body, idle != 0);
}

f32 AnimTime(GameObject* kart) {
    AnimInstance* anim = Truck_GetAnimWeapon(kart);
    return anim ? AnimInstance_GetTime(anim) : 0.0f;
}

// Reads the numbers from the node's name: "Weapon_1_2.5_10_300" splits at the underscores into
// radius 2.5, damage 10 and push 300. Damage and push may be left out and are then 0; a node
// without a radius above 0 gets no sphere.
u32 Weapon_MakeHitSphere(FrameNode* node, void* truckWord) {
    auto* truck = static_cast<GameObject*>(truckWord);
    char name[128];
    if (!FrameNode_GetName(node, name, sizeof(name)) || !std::strstr(name, "Weapon")) return 0;
    char* parts[5] = {};
    const u32 count = Str_Tokenize(name, parts, 5, "_", 0);
    const f32 radius = count > 2 ? std::strtof(parts[2], nullptr) : 0.0f;
    // Negated so that a NaN from strtof is refused as well as zero and negative radii.
    if (!(radius > 0.0f)) return 0;
    auto* d = static_cast<ObjectDescription*>(Mem_CallocAligned(sizeof(ObjectDescription), 16));
    if (!d) return 0;
    char model[48];
    std::snprintf(model, sizeof(model), "SPHERE%f", static_cast<double>(radius));
    std::strcpy(d->name, "WeaponHitSphere");
    d->parent = Object_GetRootFrame();
    d->physicalModel = model;
    d->mass = 1.0f;
    d->pinned = 1;
    d->active = 1;
    d->constructor = Weapon_HitSphereConstructor;
    d->destructor = Weapon_HitSphereDestructor;
    d->update = Weapon_HitSphereUpdate;
    d->collision = Weapon_HitSphereCollision;
    GameObject* sphere = Object_CreatePrototype(TruckMain_GetScenePool(), d);
    Mem_FreeAligned(d);
    HitSphere* record = SphereOf(sphere);
    if (!record) return 0;
    if (!Object_RefreshPhysics(sphere, OBJECT_REFRESH_ALL)) {
        Object_Destroy(sphere);
        return 0;
    }
    record->kart = truck;
    record->node = node;
    record->damage = count > 3 ? std::strtof(parts[3], nullptr) : 0.0f;
    record->push = count > 4 ? std::strtof(parts[4], nullptr) : 0.0f;
    PhysicsWorld* world = Game_GetPhysicsWorld();
    Physics_WatchContacts(world, sphere->body);
    if (truck->body) Physics_AddPairFilter(world, sphere->body, truck->body);
    SetIdle(sphere, 1);
    return 0;
}

}  // namespace

void Truck_LoadAnimWeapon(GameObject* truck, ConfigFile* cfg, FrameNode* frame) {
    TruckData* data = Truck_GetData(truck);
    if (!data) return;
    Cfg_SetSubSection(cfg, "AnimWeapon");
    char name[256];
    AnimInstance* anim = nullptr;
    if (Cfg_GetString(cfg, "Name", name, sizeof(name))) anim = AnimInstance_Load(name, "Anim", frame, nullptr);
    if (anim) FrameNode_ForEach(AnimInstance_GetTrackFrame(anim, 0), Weapon_MakeHitSphere, truck);
    Truck_SetAnimWeapon(truck, anim);
    data->animWeaponPlaying = 0;
}

void Truck_FreeAnimWeapon(GameObject* truck) {
    TruckData* data = Truck_GetData(truck);
    if (!data) return;
    AnimInstance_Release(Truck_GetAnimWeapon(truck));
    Truck_SetAnimWeapon(truck, nullptr);
}

void Truck_ResetAnimWeapon(GameObject* truck, u32 shown) {
    TruckData* data = Truck_GetData(truck);
    if (!data || !data->animWeapon) return;
    data->animWeaponPlaying = 0;
    // Time 0 is also what the hit spheres read as the end of a swing, so rewinding puts them to
    // rest at their next update.
    AnimInstance_Update(data->animWeapon, 0.0f);
    FrameNode_SetHidden(data->weaponFrame, shown ? 0 : 1);
}

u32 Object_IsWeaponAttachment(GameObject* object) {
    // The constructor's address marks the type. userData is tested too, so a sphere whose record
    // could not be allocated, or has been freed, does not count.
    return object && object->constructor == Weapon_HitSphereConstructor && object->userData;
}

// Ends the swing without moving the body; the next swing's first update places it at the node.
void Weapon_HitSphereReset(GameObject* sphere) {
    HitSphere* record = SphereOf(sphere);
    if (!record) return;
    record->state = SPHERE_IDLE;
    SetIdle(sphere, 1);
}

void Weapon_HitSphereConstructor(GameObject* object, ObjectParams*) {
    object->userData = Mem_CallocAligned(sizeof(HitSphere), 16);
}

void Weapon_HitSphereDestructor(GameObject* object) {
    Mem_FreeAligned(object->userData);
    object->userData = nullptr;
}

void Weapon_HitSphereUpdate(GameObject* object, f32) {
    HitSphere* record = SphereOf(object);
    if (!record || !record->node) return;
    const Vector3d target = NodePosition(record->node);
    if (record->state == SPHERE_IDLE) {
        if (AnimTime(record->kart) == 0.0f) return;
        record->state = SPHERE_SWINGING;
        SetIdle(object, 0);
        // The first frame of a swing jumps to the node without a sweep, so nothing between the old
        // resting place and the weapon is swept up.
        Object_SetTransform(object, &target, nullptr, nullptr);
        record->lastPosition = target;
        return;
    }
    Object_SetTransform(object, &record->lastPosition, nullptr, nullptr);
    const Vector3d up = {0.0f, 1.0f, 0.0f};
    Weapon_SweepTo(object, &record->lastPosition, &target, &up);
    // Follows the node even if the sweep was stopped: with the node going from 10 to 15 and the
    // body blocked at 12, the next sweep still starts at 15.
    record->lastPosition = target;
    // Checked after the sweep, so the last stretch of the swing still hits.
    if (AnimTime(record->kart) == 0.0f) Weapon_HitSphereReset(object);
}

void Weapon_HitSphereCollision(GameObject* object, GameObject* other, u32) {
    HitSphere* record = SphereOf(object);
    const CollisionKind kind = Object_GetCollisionKind();
    if (!record || !other || (kind != COLLISION_CONTACT && kind != COLLISION_PENETRATION)) return;
    Vector3d p;
    Object_GetTransform(object, &p, nullptr, nullptr);
    Vector3d j;
    // During a swing lastPosition changes only after the sweep, so this is the way covered since
    // the sweep began, and a faster swing pushes harder: 2 units with push 300 give an impulse of
    // 600. Damage and sparks do not depend on it.
    Vector3d_Sub(&j, &p, &record->lastPosition);
    // A sphere that has not moved pushes nothing.
    if (other->body && Physics_IsMovable(other->body) && Vector3d_LengthSquared(&j) > 0.0f) {
        Vector3d_Scale(&j, &j, record->push);
        Physics_ApplyImpulseAtPoint(other->body, &j.x, &p.x);
    }
    if (Truck_IsTruck(other)) Truck_ApplyDamage(other, &p, record->damage);
    const Vector3d spread = {5.0f, 20.0f, 5.0f};
    Weapon_Sparks(&p, 10, 1.0f, &spread);
}

// Going from 0 to 10 tries 2, 4, 6, 8 and 10. If 6 penetrates, the body goes back to 4; if 6 only
// touches, the sweep ends there. Both give 0, as does a missing body or world.
u32 Weapon_SweepTo(GameObject* object, const Vector3d* from, const Vector3d* to, const Vector3d* up) {
    PhysicsWorld* world = Game_GetPhysicsWorld();
    if (!object || !object->body || !world) return 0;
    Vector3d step, at = {0.0f, 0.0f, 1.0f};
    Vector3d_Sub(&step, to, from);
    Vector3d_Scale(&step, &step, 0.2f);
    Object_GetTransform(object, nullptr, nullptr, &at);
    Vector3d last = *from;
    for (u32 i = 1; i <= 5; ++i) {
        Vector3d next;
        Vector3d_Scale(&next, &step, static_cast<f32>(i));
        Vector3d_Add(&next, &next, from);
        const u32 placed = Physics_TryPlaceBody(world, object->body, &next.x, &up->x, &at.x, 100.0f);
        if (placed == PLACE_PENETRATES) {
            Object_DispatchPenetrations(object);
            // The callbacks may have destroyed the object, so its body is used only while the pool
            // still holds it live.
            if (Object_IsLive(object->pool, object)) Physics_SetPosition(object->body, &last.x);
            return 0;
        }
        if (placed == PLACE_TOUCHES) return 0;
        last = next;
    }
    return 1;
}

void Weapon_Sparks(const Vector3d* point, u32 n, f32 alpha, const Vector3d* spread) {
    const Sprite3d* spark = Effects_GetSpark();
    const f32 size[2] = {0.5f, 0.5f};
    const f32 gravity[3] = {0.0f, -9.0f, 0.0f};
    // Gives 0 to 0.999, so sparks start within half a unit on the positive side of each axis, and
    // a spread of 20 gives speeds up to 19.98.
    auto unit = [] { return static_cast<f32>(Crt_Rand() % 1000) * 0.001f; };
    for (u32 i = 0; i < n; ++i) {
        const f32 p[3] = {point->x + unit() * 0.5f, point->y + unit() * 0.5f, point->z + unit() * 0.5f};
        const f32 v[3] = {unit() * spread->x, unit() * spread->y, unit() * spread->z};
        Particle* particle = Particle_Create(nullptr, spark, p, v, size, 1.0f, 1.0f, 1.0f, alpha, 1.0f);
        if (particle) Particle_SetAcceleration(particle, gravity);
    }
}
