/*
 * Makes projectile objects from a template loaded once. WeaponModel_Load builds the template body
 * and mesh, WeaponModel_Spawn copies them for each launch, and WeaponModel_Destroy removes one
 * projectile without touching the template. Without a template body nothing can be spawned, while
 * a missing mesh only leaves the projectile without a picture unless an animation is given.
 */
#include "game/race/kart/weaponmodel.h"

#include <cstring>

#include "engine/assets/mesh.h"
#include "engine/assets/meshload.h"
#include "engine/core/memory.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsworld.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/objectmodel.h"
#include "game/frontend/gamestate.h"
#include "game/race/truckmain.h"

void WeaponModel_Load(WeaponModel* model, const char* fileName, f32 radius) {
    // Old contents are released first, so the struct must hold null or live pointers on entry,
    // never uninitialised memory.
    WeaponModel_Free(model);
    PhysicsWorld* world = Game_GetPhysicsWorld();
    model->body = world ? Physics_CreateSphereBody(world, radius, 1.0f) : nullptr;
    if (model->body) {
        Physics_SetFriction(model->body, 1.0f);
        Physics_SetRestitution(model->body, 0.0f);
    }
    model->mesh = fileName && fileName[0] ? Mesh_Load(fileName, 0) : nullptr;
}

// Leaves the struct zeroed, so freeing it again finds nothing to release.
void WeaponModel_Free(WeaponModel* model) {
    Mesh_Destroy(model->mesh);
    PhysicsWorld* world = Game_GetPhysicsWorld();
    if (model->body && world) Physics_DestroyBody(world, model->body);
    *model = {};
}

GameObject* WeaponModel_Spawn(const WeaponModel* model, const ProjectileType* type, AnimInstance* anim,
                              const Vector3d* position, const Vector3d* up, const Vector3d* at) {
    PhysicsWorld* world = Game_GetPhysicsWorld();
    ObjectPool* pool = TruckMain_GetDynamicPool();
    if (!model->body || !world || !pool) return nullptr;
    auto* d = static_cast<ObjectDescription*>(Mem_CallocAligned(sizeof(ObjectDescription), 16));
    if (!d) return nullptr;
    std::strcpy(d->name, "Projectile");
    d->frame = FrameNode_Create(Object_GetRootFrame());
    if (anim) {
        d->animation = AnimInstance_Create(anim, d->frame);
    } else if (model->mesh) {
        d->mesh = Mesh_CreateInstance(model->mesh);
    }
    d->body = Physics_CloneBody(world, model->body);
    d->mass = 1.0f;
    d->friction = 1.0f;
    d->active = 1;
    d->typeWordB = 16;
    d->constructor = type->constructor;
    d->destructor = type->destructor;
    d->update = type->update;
    d->collision = type->collision;
    GameObject* object = d->body ? Object_CreatePrototype(pool, d) : nullptr;
    // Until the object exists, the body, mesh, animation and node belong to this function and are
    // released here. Afterwards they go with the object, which is why the failure below needs only
    // Object_Destroy.
    if (!object) {
        if (d->body) Physics_DestroyBody(world, d->body);
        Mesh_Destroy(d->mesh);
        AnimInstance_Release(d->animation);
        FrameNode_Destroy(d->frame);
    }
    Mem_FreeAligned(d);
    if (!object) return nullptr;
    Object_SetTransform(object, position, up, at);
    // A projectile that cannot fly is not launched.
    if (!Object_RefreshPhysics(object, OBJECT_REFRESH_ALL)) {
        Object_Destroy(object);
        return nullptr;
    }
    Physics_RemoveFromPickList(object->body);
    Physics_SetPinned(object->body, true);
    Physics_ZeroVelocities(object->body, 0);
    // Comes after the last step that can fail, so that the failure above has no watch to undo.
    Physics_WatchContacts(world, object->body);
    return object;
}

void WeaponModel_Destroy(GameObject* projectile) {
    if (!projectile) return;
    // Must come before Object_Destroy, while the body still exists.
    if (projectile->body && Game_GetPhysicsWorld()) Physics_UnwatchContacts(Game_GetPhysicsWorld(), projectile->body);
    Object_Destroy(projectile);
}
