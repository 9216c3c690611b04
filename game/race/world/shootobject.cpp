/*
 * Runs breakable targets as a state machine: Collision and ShootObject_Hit only lower the health,
 * and Update reads it and steps from intact through damaged and breaking to broken, at most one
 * step a frame. The object's scene time follows along, first to the damaged pose and then to the
 * end. A target may own two bodies, and object->body names the one in use; SwapBodies changes to
 * the broken one when breaking starts, and ShootObject_Reset changes back. A list shared by the
 * targets holds pointers to them without owning them.
 */
#include "game/race/world/shootobject.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/blockpool.h"
#include "engine/core/memory.h"
#include "engine/objects/collisionevents.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/bodymodel.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsstep.h"
#include "engine/scene/scene.h"
#include "engine/scene/sceneobjects.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/missile.h"
#include "game/race/kart/truck.h"

namespace {

constexpr f32 RAM_SPEED = 20.0f;
constexpr f32 RAM_DAMAGE = 10.0f;

// Every shoot object of the race, made with the first one.
BlockPool* gList = nullptr;

void AddToList(GameObject* object) {
    if (gList == nullptr) gList = BlockPool_Create(sizeof(GameObject*), 0);
    auto** entry = gList ? static_cast<GameObject**>(BlockPool_Alloc(gList)) : nullptr;
    if (entry != nullptr) *entry = object;
}

// A destroyed object leaves the list, which so never names one. The
// documented destructor leaves its entry in the list until the race's end
// frees the list; here it goes at once, because a cup's next track frees the
// last track's objects while the list lives on, and it would gather an entry
// naming freed memory for every target of every track before.
void RemoveFromList(GameObject* object) {
    if (gList == nullptr) return;
    void* entry = BlockPool_Iterate(
        gList, [](void* block, void* arg) -> u32 { return *static_cast<GameObject**>(block) == arg ? 1 : 0; },
        object);
    if (entry != nullptr) BlockPool_Free(gList, entry);
}

struct ShootObject {
    u32 state;
    f32 health;
    f32 threshold;
    f32 poseTime;
    // Both bodies belong to the record, and the destructor destroys them whether or not they are
    // in the simulation.
    PhysicsBody* brokenBody;
    PhysicsBody* intactBody;
    f32 initialHealth;
    Vector3d spawnPosition, spawnUp, spawnAt;
    // Set once breaking has begun, even if there was no broken body to put in.
    u32 swapped;
    f32 time;  // of its scene
};

ShootObject* RecordOf(GameObject* object) {
    return ShootObject_IsShootObject(object) ? static_cast<ShootObject*>(object->userData) : nullptr;
}

void SetTime(GameObject* object, ShootObject* record, f32 time) {
    record->time = time;
    if (object->scene) Scene_SetTime(object->scene, time);
}

// Removed, not destroyed, so that ShootObject_Reset can put the body back.
void TakeOut(PhysicsBody* body) {
    Physics_RemoveFromPickList(body);
    Physics_RemoveBody(Game_GetPhysicsWorld(), body);
}

// The object's body into the simulation and the pick list; false (said on
// stderr) when the simulated-body list is full and the body stays out.
bool PutIn(GameObject* object, const Vector3d& p, const Vector3d& at, const Vector3d& up) {
    if (!Physics_AddBody(Game_GetPhysicsWorld(), object->body, &p.x, &at.x, &up.x)) {
        std::fprintf(stderr, "ShootObject \"%s\": the physics world's simulated-body list is full; its body stays out\n",
                     object->name);
        return false;
    }
    Physics_AddToPickList(object->body);
    return true;
}

// The intact body leaves the world; the broken one takes its place.
void SwapBodies(GameObject* object, ShootObject* record) {
    record->swapped = 1;
    PhysicsBody* intact = record->intactBody;
    if (!intact) return;
    Vector3d p, up, at;
    // Read before object->body changes, so the broken body appears at the same place and facing.
    Object_GetTransform(object, &p, &up, &at);
    Physics_SetPhantom(intact, true);
    TakeOut(intact);
    // With nothing to swap in, object->body still points to the intact body, now out of the world.
    if (!record->brokenBody) return;
    object->body = record->brokenBody;
    Physics_SetUserData(object->body, object);
    PutIn(object, p, at, up);
}

}  // namespace

void ShootObject_Register() {
    Callback_Register("ShootObject_Constructor", ShootObject_Constructor);
    Callback_Register("ShootObject_Destructor", ShootObject_Destructor);
    Callback_Register("ShootObject_Update", ShootObject_Update);
    Callback_Register("ShootObject_Collision", ShootObject_Collision);
}

u32 ShootObject_IsShootObject(GameObject* object) {
    return object && object->constructor == ShootObject_Constructor && object->userData;
}

u32 ShootObject_GetState(GameObject* object) {
    const ShootObject* record = RecordOf(object);
    return record ? record->state : 0;
}

f32 ShootObject_GetHealth(GameObject* object) {
    const ShootObject* record = RecordOf(object);
    return record ? record->health : 0.0f;
}

void ShootObject_Hit(GameObject* object, f32 damage) {
    // Health may go below 0; the state follows at the next update.
    if (ShootObject* record = RecordOf(object)) record->health -= damage;
}

void ShootObject_Constructor(GameObject* object, ObjectParams* params) {
    auto* record = static_cast<ShootObject*>(Mem_CallocAligned(sizeof(ShootObject), 16));
    object->userData = record;
    if (!record) return;
    AddToList(object);
    if (params) {
        record->health = record->initialHealth = params->fpVal[0];
        record->threshold = params->fpVal[1];
        record->poseTime = params->fpVal[2];
        // Created now, though only SwapBodies adds it to the simulation and ties it to the object.
        if (params->stringVal[0][0])
            record->brokenBody = Physics_CreateBodyFromModelUnscaled(params->stringVal[0], Game_GetPhysicsWorld(),
                                                                     0.0f, BODYMODEL_CONVEX);
    }
    record->intactBody = object->body;
    Object_PlaceAtSpawnFrame(object);
    Object_GetTransform(object, &record->spawnPosition, &record->spawnUp, &record->spawnAt);
    if (!object->body) return;
    Physics_SetPinned(object->body, true);
    // Karts pass through a target that has nothing to break into; hits
    // still arrive as phantom events.
    if (!record->brokenBody) Physics_SetPhantom(object->body, true);
}

void ShootObject_Destructor(GameObject* object) {
    ShootObject* record = RecordOf(object);
    if (record) {
        PhysicsWorld* world = Game_GetPhysicsWorld();
        for (PhysicsBody* body : {record->intactBody, record->brokenBody}) {
            if (!body || !world) continue;
            Physics_RemoveFromPickList(body);
            Physics_DestroyBody(world, body);
        }
        // It named one of the two bodies just destroyed, so it must not outlive them.
        object->body = nullptr;
        RemoveFromList(object);
    }
    Mem_FreeAligned(object->userData);
    object->userData = nullptr;
}

void ShootObject_Update(GameObject* object, f32) {
    ShootObject* record = RecordOf(object);
    if (!record) return;
    const f32 dt = Game_GetFrameTime();
    switch (record->state) {
    case SHOOT_INTACT:
        // With health 50 and threshold 25, a hit of 30 leaves 20 and the target turns damaged.
        if (record->health <= record->threshold) record->state = SHOOT_DAMAGED;
        break;
    case SHOOT_DAMAGED:
        // Clamped so the scene stops exactly at the pose: from 0.98 with a frame of 0.03 and a
        // pose at 1.0 it goes to 1.0. Breaking waits for the pose even when the health is already
        // gone.
        if (record->time < record->poseTime) SetTime(object, record, std::min(record->time + dt, record->poseTime));
        if (record->time >= record->poseTime && record->health <= 0.0f) record->state = SHOOT_BREAKING;
        break;
    case SHOOT_BREAKING: {
        if (!record->swapped) SwapBodies(object, record);
        // Scene_GetStartTime supplies the time at which playing ends here. Without a scene the
        // length is 0, so the target is broken in the same update.
        const f32 length = object->scene ? Scene_GetStartTime(object->scene) : 0.0f;
        SetTime(object, record, std::min(record->time + dt, length));
        if (record->time >= length) record->state = SHOOT_BROKEN;
        break;
    }
    default: break;
    }
}

void ShootObject_Collision(GameObject* object, GameObject* other, u32) {
    ShootObject* record = RecordOf(object);
    if (!record || !other) return;
    const CollisionKind kind = Object_GetCollisionKind();
    if (kind == COLLISION_CONTACT) {
        if (Missile_IsMissile(other)) record->health -= Missile_GetDamage(other);
        // The impact has to exceed 20, and each such ram costs 10, so a target with health 30
        // takes three.
        if (Truck_IsTruck(other) && Object_GetImpactSpeed() > RAM_SPEED) record->health -= RAM_DAMAGE;
    } else if (kind == COLLISION_PHANTOM && Object_GetCollisionSubKind() == 0) {
        // A phantom body doesn't stop the missile, so it is exploded explicitly. On this branch a
        // missile, or a kart at whatever speed, takes all the health at once, and neither the
        // missile's damage value nor RAM_DAMAGE matters.
        if (Missile_IsMissile(other)) Missile_Explode(other);
        if (Missile_IsMissile(other) || Truck_IsTruck(other)) record->health = 0.0f;
    }
}

void ShootObject_Reset(GameObject* object) {
    ShootObject* record = RecordOf(object);
    if (!record) return;
    record->health = record->initialHealth;
    // The broken body goes out before the intact one comes in, which also gives up its place in
    // the simulated-body list.
    if (record->swapped && record->brokenBody) TakeOut(record->brokenBody);
    if (record->swapped && record->intactBody) {
        object->body = record->intactBody;
        if (PutIn(object, record->spawnPosition, record->spawnAt, record->spawnUp)) Physics_SetPinned(object->body, true);
        // SwapBodies made the intact body a phantom. A target without a broken body is made one
        // again at the end of this method.
        Physics_SetPhantom(object->body, false);
    }
    Object_SetTransform(object, &record->spawnPosition, &record->spawnUp, &record->spawnAt);
    SetTime(object, record, 0.0f);
    record->state = SHOOT_INTACT;
    record->swapped = 0;
    if (!record->brokenBody && object->body) Physics_SetPhantom(object->body, true);
}

void ShootObject_FreeList() {
    if (gList != nullptr) BlockPool_Release(gList);
    // Cleared so that the next target made starts a new list, and a destructor that runs later
    // finds none to search.
    gList = nullptr;
}

u32 ShootObject_CountListed() { return gList ? BlockPool_Count(gList) : 0; }
