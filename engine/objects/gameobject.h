#pragma once
// Game objects: a frame node, an optional physics body, visual models with up
// to five levels of detail, a ground shadow, a name, four named callbacks and
// the object type's own record. Objects live in at most ten object pools and
// are made from a prototype (the first object of a description) by copying
// its settings and making new instances of its models and body.
#include "base/types.h"
#include "engine/objects/callback.h"
#include "engine/objects/vector.h"

struct AnimInstance;
struct BlockPool;
struct FrameNode;
struct LwsScene;
struct Mesh;
struct ObjectParams;
struct PhysicsBody;
struct PhysicsWorld;
struct Sprite3d;

using ObjectPool = BlockPool;

constexpr u32 OBJECT_MAX_POOLS = 10;
constexpr u32 OBJECT_MAX_LODS = 5;
constexpr u32 OBJECT_MAX_CONTACTS = 15;
constexpr u32 OBJECT_NAME_CAPACITY = 1024;

// Object flags.
enum : u32 {
    OBJECT_SHADOW = 1,             // a ground shadow placed by a downward probe
    OBJECT_SHADOW_AT_PROBE_END = 2,  // with no ground hit, the shadow goes to the probe's end
    OBJECT_PHANTOM = 4,
    OBJECT_ACTIVE = 8,
    OBJECT_PINNED = 16,
    OBJECT_SPIN_LIMIT_X = 32,
    OBJECT_SPIN_LIMIT_Y = 64,
    OBJECT_SPIN_LIMIT_Z = 128,
    OBJECT_FIXED = 256,             // mass 0 or less
    OBJECT_NOT_PICKABLE = 512,      // the body is not in the pick list
};

// What Object_Destroy releases.
enum : u32 {
    OBJECT_OWNS_MODELS = 2,
    OBJECT_OWNS_BODY = 4,
    OBJECT_OWNS_FRAME = 8,
    OBJECT_OWNS_DEFAULT = OBJECT_OWNS_MODELS | OBJECT_OWNS_BODY | OBJECT_OWNS_FRAME,
};

// Object_RefreshPhysics steps.
enum : u32 {
    OBJECT_REFRESH_LINK_FRAME = 1,
    OBJECT_REFRESH_ADD_BODY = 2,
    OBJECT_REFRESH_PICK_LIST = 4,
    OBJECT_REFRESH_ATTACH_ROOT = 8,
    OBJECT_REFRESH_ALL = 15,
};

struct GameObject {
    FrameNode* frame;
    PhysicsBody* body;
    FrameNode* sceneFrame;  // under the frame, carries the scene model
    LwsScene* scene;
    AnimInstance* animation;
    Mesh* mesh;
    FrameNode* lodFrames[OBJECT_MAX_LODS];  // parentless until chosen
    Mesh* lodMeshes[OBJECT_MAX_LODS];
    LwsScene* lodScenes[OBJECT_MAX_LODS];
    ObjectPool* pool;
    Sprite3d* shadow;
    f32 shadowSize[2];
    f32 motionDamping;    // velocity factor per update, 1 - "MotionDamping" in [0, 1]
    f32 rotationDamping;  // the same for the angular velocity
    u32 removeFromPickList;
    Vector3d lastProbe;
    Vector3d shadowPosition;
    Vector3d shadowNormal;
    Vector3d shadowForward;
    // The other objects touched since the last Update, each once.
    GameObject* contacts[OBJECT_MAX_CONTACTS];
    u32 contactCount;
    u32 typeWordA;
    u32 flags;
    u32 lodCount;
    u32 ownership;
    char name[OBJECT_NAME_CAPACITY];
    u32 nameHash;
    u32 collisionGroup;
    u32 typeWordB;
    void* userData;
    ObjectConstructor constructor;
    ObjectDestructor destructor;
    ObjectUpdate update;
    ObjectCollision collision;
};

// The object system record and its root frame; made when missing.
void Object_InitPools();
void Object_ShutdownPools();
// Null when ten pools exist.
ObjectPool* Object_CreatePool();
// Hinges first (their constraints hold the other bodies), then the rest.
void Object_DestroyPool(ObjectPool* pool);
void Object_ReleaseAllPools();
void Object_DestroyAllInPool(ObjectPool* pool);
// A zeroed record of the pool that knows its pool; null when it gives none.
GameObject* Object_AllocRecord(ObjectPool* pool);

// A new instance of the prototype (in the prototype's pool when pool is
// null), on the frame given (attached to the parent) or a new node under the
// parent; its Constructor runs with params. Null when the pool is full or
// there is no prototype.
GameObject* Object_Create(FrameNode* frame, GameObject* prototype, ObjectParams* params, FrameNode* parent,
                          ObjectPool* pool);
void Object_Destroy(GameObject* object);
// Set by Object_Destroy: lets a walk see that a callback destroyed something.
u32 Object_WasDestroyed();
void Object_ClearDestroyed();
// Whether the record is an object in use of its pool.
u32 Object_IsLive(ObjectPool* pool, const GameObject* object);

// Update callbacks, velocity damping and ground shadows of every object.
void Object_UpdatePool(ObjectPool* pool, f32 seconds);

// Writes the object as owner into its frame and as user data into its body.
void Object_BindOwner(GameObject* object);
// The OBJECT_REFRESH_* steps; 0 (with an error on stderr) when the body
// could not be added because the physics world's simulated-body list is
// full: the object then stays where it is, out of the simulation and the
// pick list.
u32 Object_RefreshPhysics(GameObject* object, u32 steps);
// position: body and frame; up and at together: their orientation.
void Object_SetTransform(GameObject* object, const Vector3d* position, const Vector3d* up, const Vector3d* at);
void Object_GetTransform(GameObject* object, Vector3d* position, Vector3d* up, Vector3d* at);
// 1 when the model's animation has reached its end.
u32 Object_AdvanceAnimation(GameObject* object, f32 step);
void Object_SetAnimationTime(GameObject* object, f32 time);

FrameNode* Object_GetRootFrame();
// No step of the game replaces the root frame; tests hang objects under their own with it.
void Object_SetRootFrame(FrameNode* frame);
PhysicsWorld* Object_GetPhysicsWorld();
void Object_SetPhysicsWorld(PhysicsWorld* world);
// The trigger resolver the prototype builder hands to the animation loader; no step sets it, so it is null.
void* Object_GetAnimationParam();
void* Object_SetUserData(GameObject* object, void* data);
void* Object_GetUserData(const GameObject* object);
GameObject* Object_SetFlags(GameObject* object, u32 bits, u32 on);
u32 Object_GetFlags(const GameObject* object);
