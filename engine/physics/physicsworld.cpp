/*
 * Creates and destroys physics worlds, and passes gravity, collision filter and contact requests
 * on to the library objects behind them. World records come from one shared pool that
 * Physics_InitMemory must make before a world can be created. Each world then gets its own record
 * pools, a scene and a contact listener, with the library started on demand. Teardown empties the
 * pools through the destroy function for each record type, in an order that removes users before
 * what they use, and then deletes the listener and the scene.
 */
#include "engine/physics/physicsworld.h"

#include "engine/core/blockpool.h"
#include "engine/physics/constraint.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsmemory.h"
#include "engine/physics/physicsscene.h"
#include "engine/physics/vehicle.h"
#include "phbase/system/basesystem.h"
#include "phcollide/primitive.h"
#include "phcollide/trianglestore.h"
#include "phdynamics/world/collisiondetectorholder.h"
#include "phdynamics/world/collisioneventdispatcher.h"
#include "phdynamics/world/contactrecordlistener.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/standardsubspace.h"

namespace {

// Contact-record event type of watched primitives.
constexpr i32 kWatchedContact = 2;

// Null before Physics_InitMemory and again after Physics_Shutdown; Physics_CreateWorld returns
// null during those times.
BlockPool* g_worlds = nullptr;
bool g_libraryStarted = false;
// Passed to every contact record; only Physics_InitMemory sets it.
f32 g_contactFrequency = 0.0f;

// A pool of records of the given size; fixed to capacity records unless 0.
BlockPool* MakePool(u32 recordSize, u32 capacity) {
    BlockPool* pool = BlockPool_Create(recordSize, 4);
    // A pool whose capacity cannot be set is released here, so the caller gets null for either
    // failure and has nothing to clean up.
    if (pool && capacity && !BlockPool_SetCapacity(pool, capacity)) {
        BlockPool_Release(pool);
        return nullptr;
    }
    return pool;
}

// Runs destroy on every record until the pool is empty.
template <class Record>
void DestroyAll(BlockPool* pool, PhysicsWorld* world, void (*destroy)(PhysicsWorld*, Record*)) {
    if (!pool) return;
    struct Walk {
        PhysicsWorld* world;
        void (*destroy)(PhysicsWorld*, Record*);
    } walk{world, destroy};
    // One pass need not empty the pool, so passes repeat while the count falls. If a pass takes 5
    // records down to 2, another follows; if that one leaves 2, the walk ends with them still
    // there.
    while (BlockPool_Count(pool)) {
        const u32 before = BlockPool_Count(pool);
        // The callback is a plain function pointer and cannot capture, so the world and the
        // destroy function travel through the void pointer as a Walk. Returning 0 keeps the
        // iteration going to the next record.
        BlockPool_Iterate(
            pool,
            [](void* block, void* arg) -> u32 {
                Walk* w = static_cast<Walk*>(arg);
                w->destroy(w->world, static_cast<Record*>(block));
                return 0;
            },
            &walk);
        // A destroy that frees nothing would walk for ever.
        if (BlockPool_Count(pool) == before) return;
    }
}

// Taking the pointer by reference lets the world's own field become null, so releasing it again,
// or releasing a pool that was never made, does nothing.
void ReleasePool(BlockPool*& pool) {
    if (pool) BlockPool_Release(pool);
    pool = nullptr;
}

template <class Record>
void EmptyPool(BlockPool*& pool, PhysicsWorld* world, void (*destroy)(PhysicsWorld*, Record*)) {
    // The records go first because their destroy functions give each block back to this same pool,
    // which must still exist then.
    DestroyAll(pool, world, destroy);
    ReleasePool(pool);
}

// The record owns its geometry, so both go together; bodies built on that geometry must be gone by
// then.
void DestroyGeometryRecord(PhysicsWorld* world, PhysicsGeometryRecord* record) {
    delete record->geometry;
    BlockPool_Free(world->geometryRecords, record);
}

}  // namespace

void Physics_InitMemory() {
    Physics_InstallMemoryHooks();
    Physics_MemFree(Physics_MemAlloc(32, 4));
    // A repeated call keeps the existing pool and the worlds in it.
    if (!g_worlds) g_worlds = BlockPool_Create(sizeof(PhysicsWorld), 4);
    g_contactFrequency = 0.0f;
}

PhysicsWorld* Physics_CreateWorld(const u32 sizes[PHYSICS_LIST_COUNT]) {
    if (!g_worlds) return nullptr;
    PhysicsWorld* world = static_cast<PhysicsWorld*>(BlockPool_Alloc(g_worlds));
    if (!world) return nullptr;
    // All five pools are tried before any is checked, so one test and one cleanup cover each
    // combination of failures. Nothing from the library exists yet at that point, which leaves
    // only pools and the world record to give back.
    world->bodies = MakePool(sizeof(PhysicsBody), sizes[PHYSICS_LIST_BODIES]);
    world->simulatedBodies = MakePool(sizeof(PhysicsBody*), sizes[PHYSICS_LIST_SIMULATED]);
    world->constraints = MakePool(sizeof(ConstraintRecord), 0);
    world->geometryRecords = MakePool(sizeof(PhysicsGeometryRecord), sizes[PHYSICS_LIST_GEOMETRY]);
    world->vehicles = MakePool(sizeof(RaycastVehicle), sizes[PHYSICS_LIST_VEHICLES]);
    if (!world->bodies || !world->simulatedBodies || !world->constraints || !world->geometryRecords ||
        !world->vehicles) {
        for (BlockPool** pool :
             {&world->bodies, &world->simulatedBodies, &world->constraints, &world->geometryRecords, &world->vehicles})
            ReleasePool(*pool);
        BlockPool_Free(g_worlds, world);
        return nullptr;
    }
    // The library has to be running before the scene creates its first object. The flag skips this
    // for later worlds until a destroy or shutdown clears it.
    if (!g_libraryStarted) {
        BaseSystem::init();
        g_libraryStarted = true;
    }
    world->scene = phNew<PhysicsScene>(MEMCLASS_WORLD);
    StandardSubspace* subspace = world->scene->subspace;
    world->contactListener =
        phNew<ContactRecordListener>(MEMCLASS_EVENT, subspace->getCollisionEventDispatcher(), subspace);
    subspace->setCollisionEventListener(world->contactListener);
    world->time = 0.0f;
    return world;
}

void Physics_DestroyWorld(PhysicsWorld* world) {
    if (!world) return;
    // Vehicles go while the bodies they refer to still exist; the chassis body itself is left for
    // the body pool.
    EmptyPool(world->vehicles, world, Vehicle_Destroy);
    // Entries here are only pointers to bodies, so the pool is dropped without destroying what
    // they point to.
    ReleasePool(world->simulatedBodies);
    EmptyPool(world->bodies, world, Physics_DestroyBody);
    EmptyPool(world->constraints, world, Physics_DestroyConstraint);
    // Geometry comes after the bodies, whose primitives are built on it without owning it.
    EmptyPool(world->geometryRecords, world, DestroyGeometryRecord);
    // The subspace must let go of the listener before it is deleted, and this has to happen while
    // the scene still keeps the subspace alive.
    world->scene->subspace->setCollisionEventListener(nullptr);
    delete world->contactListener;
    delete world->scene;
    BlockPool_Free(g_worlds, world);
    BaseSystem::quit();
    g_libraryStarted = false;
}

void Physics_Shutdown() {
    if (g_worlds) {
        // A callback that returns 1 stops at the first block, so each call fetches some remaining
        // world, or null when there is none. The search starts over each time because destroying a
        // world frees its block in the pool being walked.
        while (PhysicsWorld* world = static_cast<PhysicsWorld*>(BlockPool_Iterate(
                   g_worlds, [](void*, void*) -> u32 { return 1; }, nullptr)))
            Physics_DestroyWorld(world);
        BlockPool_Release(g_worlds);
        g_worlds = nullptr;
    }
    BaseSystem::quit();
    g_libraryStarted = false;
}

void Physics_SetGravity(PhysicsWorld* world, const f32 gravity[3]) {
    world->scene->subspace->setGravity(Vector4(gravity[0], gravity[1], gravity[2]));
}

void Physics_EnableGroupCollisions(PhysicsWorld* world, u32 groupA, u32 groupB) {
    world->scene->detectorHolder->enableGroupCollisions(static_cast<int>(groupA), static_cast<int>(groupB));
}

void Physics_DisableGroupCollisions(PhysicsWorld* world, u32 groupA, u32 groupB) {
    world->scene->detectorHolder->disableGroupCollisions(static_cast<int>(groupA), static_cast<int>(groupB));
}

void Physics_AddPairFilter(PhysicsWorld* world, PhysicsBody* a, PhysicsBody* b) {
    world->scene->detectorHolder->insertBodyPairKeys(a->rigidBody, b->rigidBody);
}

void Physics_RemovePairFilter(PhysicsWorld* world, PhysicsBody* a, PhysicsBody* b) {
    world->scene->detectorHolder->eraseBodyPairKeys(a->rigidBody, b->rigidBody);
}

void Physics_WatchContacts(PhysicsWorld* world, PhysicsBody* body) {
    // Records are made for the primitives the body has now; one added later is not watched until
    // this is called again.
    for (Primitive* primitive : body->rigidBody->primitives)
        world->contactListener->addRecord(primitive, nullptr, g_contactFrequency, 0.0f, kWatchedContact);
}

void Physics_UnwatchContacts(PhysicsWorld* world, PhysicsBody* body) {
    // Only records of the watched type are removed, so the type must match the one used when
    // adding them.
    for (Primitive* primitive : body->rigidBody->primitives)
        world->contactListener->removeRecords(primitive, kWatchedContact);
}

void Physics_RemoveAllConstraints(PhysicsWorld* world) {
    // The pool itself stays, unlike at world teardown, so new constraints can be made afterwards.
    // A null world is accepted.
    if (world) DestroyAll(world->constraints, world, Physics_DestroyConstraint);
}

Subspace* Physics_GetSubspace(PhysicsWorld* world) { return world->scene->subspace; }

BlockPool* Physics_GetVehiclePool(PhysicsWorld* world) { return world->vehicles; }

PhysicsGeometryRecord* Physics_AllocGeometryRecord(PhysicsWorld* world) {
    // The caller fills in the record. A geometry stored in it belongs to the world from then on
    // and is deleted at teardown.
    return static_cast<PhysicsGeometryRecord*>(BlockPool_Alloc(world->geometryRecords));
}
