/*
 * Holds the object pools, the root frame and the physics world in one ObjectSystem made on first
 * need, and creates and destroys game objects. Object_Create clones a prototype's body and models
 * into a pool record, copies its settings and then runs the constructor. Object_Destroy takes this
 * apart again, with the ownership bits deciding what is released, and sets a flag that stays on
 * until Object_ClearDestroyed. Getters return null or 0 while the system does not exist.
 */
#include <cstring>

#include "engine/assets/meshload.h"
#include "engine/core/blockpool.h"
#include "engine/core/memory.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/hinge.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"

namespace {

struct ObjectSystem {
    ObjectPool* pools[OBJECT_MAX_POOLS];
    u32 destroyed;  // set by Object_Destroy
    PhysicsWorld* world;
    FrameNode* root;
    // The animation loader's trigger resolver; no step sets it, so it stays null.
    void* animationParam;
};

ObjectSystem* g_objects = nullptr;

// Frees the block being visited, so the pool's iteration has to allow that.
u32 DestroyHinge(void* block, void*) {
    auto* object = static_cast<GameObject*>(block);
    if (Hinge_IsHinge(object)) Object_Destroy(object);
    return 0;
}

u32 DestroyAny(void* block, void*) {
    Object_Destroy(static_cast<GameObject*>(block));
    return 0;
}

u32 IsBlock(void* block, void* arg) { return block == arg; }

// Has to run while object->frame still exists, because it may take a mesh off it. It walks all LOD
// slots, not just the first lodCount.
void ReleaseModels(GameObject* object) {
    for (u32 i = 0; i < OBJECT_MAX_LODS; ++i) {
        // The frame may be carrying this LOD mesh; it is detached first so that the frame does not
        // keep a pointer to a destroyed mesh. A different mesh on the frame stays.
        if (object->frame && object->lodMeshes[i] && FrameNode_GetMesh(object->frame) == object->lodMeshes[i])
            FrameNode_SetMesh(object->frame, nullptr);
        Mesh_DestroyAndClear(&object->lodMeshes[i]);
        Scene_Release(&object->lodScenes[i]);
        FrameNode_DestroyRef(&object->lodFrames[i]);
    }
    object->lodCount = 0;
    Scene_Release(&object->scene);
    FrameNode_DestroyRef(&object->sceneFrame);
    if (object->frame && object->mesh && FrameNode_GetMesh(object->frame) == object->mesh)
        FrameNode_SetMesh(object->frame, nullptr);
    Mesh_DestroyAndClear(&object->mesh);
    AnimInstance_Release(object->animation);
    object->animation = nullptr;
}

// New instances of the prototype's models on the object's frame.
void InstanceModels(GameObject* object, const GameObject* prototype) {
    if (prototype->mesh) {
        object->mesh = Mesh_CreateInstance(prototype->mesh);
        FrameNode_SetMesh(object->frame, object->mesh);
    }
    if (prototype->scene) {
        // The scene gets a child node of its own, so the object's frame can carry the mesh as
        // well.
        object->sceneFrame = FrameNode_Create(object->frame);
        object->scene = Scene_CreateInstance(prototype->scene, object->sceneFrame);
    }
    for (u32 i = 0; i < prototype->lodCount; ++i) {
        if (prototype->lodMeshes[i]) object->lodMeshes[i] = Mesh_CreateInstance(prototype->lodMeshes[i]);
        if (prototype->lodScenes[i]) {
            // LOD scenes start on parentless nodes and LOD meshes on none, so neither is attached
            // to the object here.
            object->lodFrames[i] = FrameNode_Create(nullptr);
            object->lodScenes[i] = Scene_CreateInstance(prototype->lodScenes[i], object->lodFrames[i]);
        }
    }
    object->lodCount = prototype->lodCount;
    if (prototype->animation) object->animation = AnimInstance_Create(prototype->animation, object->frame);
}

}  // namespace

namespace {

ObjectSystem* System() {
    // Cleared memory means empty pool slots, no world and no root. The result is null when the
    // allocation fails.
    if (!g_objects) g_objects = static_cast<ObjectSystem*>(Mem_CallocAligned(sizeof(ObjectSystem), 16));
    return g_objects;
}

}  // namespace

void Object_InitPools() {
    // A root already given through Object_SetRootFrame is kept.
    if (System() && !g_objects->root) g_objects->root = FrameNode_Create(nullptr);
}

void Object_ShutdownPools() {
    if (!g_objects) return;
    // Pools go first: destroying objects still uses the physics world and the destroyed flag in
    // g_objects.
    Object_ReleaseAllPools();
    FrameNode_Destroy(g_objects->root);
    Mem_FreeAligned(g_objects);
    g_objects = nullptr;
}

ObjectPool* Object_CreatePool() {
    Object_InitPools();
    if (!g_objects) return nullptr;
    for (ObjectPool*& slot : g_objects->pools) {
        // With all OBJECT_MAX_POOLS slots taken the result is null; a failed BlockPool_Create
        // leaves its slot free for another try.
        if (slot) continue;
        slot = BlockPool_Create(sizeof(GameObject), 4);
        return slot;
    }
    return nullptr;
}

void Object_DestroyPool(ObjectPool* pool) {
    if (!g_objects || !pool) return;
    for (ObjectPool*& slot : g_objects->pools) {
        if (slot != pool) continue;
        BlockPool_Iterate(pool, DestroyHinge, nullptr);
        BlockPool_Iterate(pool, DestroyAny, nullptr);
        BlockPool_Release(pool);
        slot = nullptr;
        return;
    }
}

void Object_ReleaseAllPools() {
    if (!g_objects) return;
    for (ObjectPool* pool : g_objects->pools) Object_DestroyPool(pool);
}

// Hinges go first here too: their constraints hold the other objects' bodies.
void Object_DestroyAllInPool(ObjectPool* pool) {
    BlockPool_Iterate(pool, DestroyHinge, nullptr);
    BlockPool_Iterate(pool, DestroyAny, nullptr);
}

GameObject* Object_AllocRecord(ObjectPool* pool) {
    auto* object = static_cast<GameObject*>(BlockPool_Alloc(pool));
    if (object) object->pool = pool;
    return object;
}

GameObject* Object_Create(FrameNode* frame, GameObject* prototype, ObjectParams* params, FrameNode* parent,
                          ObjectPool* pool) {
    if (!prototype) return nullptr;
    // Without a pool argument the instance goes where the prototype lives, and destroying that
    // pool takes both.
    GameObject* object = Object_AllocRecord(pool ? pool : prototype->pool);
    if (!object) return nullptr;
    if (frame) {
        FrameNode_Attach(frame, parent);
        object->frame = frame;
    } else {
        object->frame = FrameNode_Create(parent);
    }
    if (prototype->body) object->body = Physics_CloneBody(Object_GetPhysicsWorld(), prototype->body);
    InstanceModels(object, prototype);
    object->shadow = Sprite3d_Clone(prototype->shadow);
    object->shadowSize[0] = prototype->shadowSize[0];
    object->shadowSize[1] = prototype->shadowSize[1];
    // Needs frame and body in place, since it stores the object in both.
    Object_BindOwner(object);
    object->typeWordA = prototype->typeWordA;
    object->flags = prototype->flags;
    object->typeWordB = prototype->typeWordB;
    object->userData = prototype->userData;
    std::memcpy(object->name, prototype->name, sizeof(object->name));
    object->ownership = prototype->ownership;
    object->motionDamping = prototype->motionDamping;
    object->rotationDamping = prototype->rotationDamping;
    object->removeFromPickList = prototype->removeFromPickList;
    object->constructor = prototype->constructor;
    object->destructor = prototype->destructor;
    object->update = prototype->update;
    object->collision = prototype->collision;
    object->collisionGroup = prototype->collisionGroup;
    // Runs after the settings are copied, so the constructor may override what came from the
    // prototype, including removeFromPickList, which is tested afterwards.
    if (object->constructor) object->constructor(object, params);
    if (object->removeFromPickList && object->body) Physics_RemoveFromPickList(object->body);
    return object;
}

// The order matters: the destructor sees the object whole, the models go before the frame they
// hang from, and the record is freed last. Without OBJECT_OWNS_FRAME the frame survives and only
// loses its owner pointer.
void Object_Destroy(GameObject* object) {
    if (!object) return;
    if (object->destructor) object->destructor(object);
    if (object->ownership & OBJECT_OWNS_MODELS) ReleaseModels(object);
    if ((object->ownership & OBJECT_OWNS_BODY) && object->body) {
        Physics_RemoveFromPickList(object->body);
        Physics_DestroyBody(Object_GetPhysicsWorld(), object->body);
        object->body = nullptr;
    }
    if (object->ownership & OBJECT_OWNS_FRAME) {
        FrameNode_DestroyRef(&object->frame);
    } else if (object->frame) {
        FrameNode_SetOwner(object->frame, nullptr);
    }
    Sprite3d_Release(object->shadow);
    object->shadow = nullptr;
    // The registry must drop its pointer to a prototype before the block is freed; for an instance
    // nothing matches.
    ObjectDesc_ForgetPrototype(object);
    BlockPool_Free(object->pool, object);
    if (g_objects) g_objects->destroyed = 1;
}

u32 Object_WasDestroyed() { return g_objects ? g_objects->destroyed : 0; }

void Object_ClearDestroyed() {
    if (g_objects) g_objects->destroyed = 0;
}

// Compares addresses without reading the object, so a pointer to a destroyed one may be passed. A
// new object in the same block counts as live.
u32 Object_IsLive(ObjectPool* pool, const GameObject* object) {
    return pool && object && BlockPool_Iterate(pool, IsBlock, const_cast<GameObject*>(object)) != nullptr;
}

FrameNode* Object_GetRootFrame() { return g_objects ? g_objects->root : nullptr; }

// The system takes over the node: Object_ShutdownPools destroys whichever root is set then.
void Object_SetRootFrame(FrameNode* frame) {
    if (System()) g_objects->root = frame;
}

PhysicsWorld* Object_GetPhysicsWorld() { return g_objects ? g_objects->world : nullptr; }

void Object_SetPhysicsWorld(PhysicsWorld* world) {
    if (System()) g_objects->world = world;
}

void* Object_GetAnimationParam() { return g_objects ? g_objects->animationParam : nullptr; }
