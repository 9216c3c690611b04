#pragma once
// Physics worlds: the engine's handle on the physics library for one race.
// A world owns fixed-size pools for its bodies, the bodies whose pose is
// copied to their frame nodes after each step, constraints, geometry records
// and vehicles, and the library objects of its scene.
#include "base/types.h"

struct BlockPool;
struct PhysicsBody;
class ContactRecordListener;
class PhysicsScene;
class Subspace;
class phTriangleStore;

// The four list sizes, in the order of "configs\listSizes.cfg".
enum PhysicsListSize : u32 {
    PHYSICS_LIST_BODIES = 0,      // "vhtkrigidbody"
    PHYSICS_LIST_SIMULATED = 1,   // "vhtkactiverigidbody"
    PHYSICS_LIST_GEOMETRY = 2,    // "vhtkgeometry"
    PHYSICS_LIST_VEHICLES = 3,    // "vhtkvehicle"
    PHYSICS_LIST_COUNT = 4,
};

struct PhysicsWorld {
    BlockPool* bodies;           // PhysicsBody
    BlockPool* constraints;      // ConstraintRecord, growable
    BlockPool* geometryRecords;  // PhysicsGeometryRecord
    BlockPool* vehicles;         // RaycastVehicle
    PhysicsScene* scene;
    // Simulated seconds: the sum of the clamped frame times.
    f32 time;
    ContactRecordListener* contactListener;
    BlockPool* simulatedBodies;  // PhysicsBody*
    u32 objectListeners;  // 1 once the object system's collision handlers are installed
};

// A geometry that bodies of the world are built on; deleted with the world.
struct PhysicsGeometryRecord {
    phTriangleStore* geometry;
    u32 convex;  // 1: a convex hull; 0: a triangle mesh
};

// Makes the world pool and routes the library's memory through the engine.
void Physics_InitMemory();
// A world with pools of the given sizes; the first world (again after
// Physics_DestroyWorld) starts the library. Null when a pool cannot be made.
PhysicsWorld* Physics_CreateWorld(const u32 sizes[PHYSICS_LIST_COUNT]);
// Destroys vehicles, bodies, constraints and geometry records, then the
// scene, and stops the library.
void Physics_DestroyWorld(PhysicsWorld* world);
// Destroys every world left and stops the library.
void Physics_Shutdown();

void Physics_SetGravity(PhysicsWorld* world, const f32 gravity[3]);
// Groups 1 to 32.
void Physics_EnableGroupCollisions(PhysicsWorld* world, u32 groupA, u32 groupB);
void Physics_DisableGroupCollisions(PhysicsWorld* world, u32 groupA, u32 groupB);
// Keeps every primitive pair of the two bodies from colliding, or lets them
// collide again.
void Physics_AddPairFilter(PhysicsWorld* world, PhysicsBody* a, PhysicsBody* b);
void Physics_RemovePairFilter(PhysicsWorld* world, PhysicsBody* a, PhysicsBody* b);
// Records (or stops recording) the contacts of every primitive of the body.
void Physics_WatchContacts(PhysicsWorld* world, PhysicsBody* body);
void Physics_UnwatchContacts(PhysicsWorld* world, PhysicsBody* body);
void Physics_RemoveAllConstraints(PhysicsWorld* world);
Subspace* Physics_GetSubspace(PhysicsWorld* world);
BlockPool* Physics_GetVehiclePool(PhysicsWorld* world);
PhysicsGeometryRecord* Physics_AllocGeometryRecord(PhysicsWorld* world);
