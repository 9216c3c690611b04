#pragma once
// Object descriptions: compiled configuration files (section "Object",
// sub-section "Description") that say what a kind of game object looks like,
// how its body behaves and which named callbacks drive it. The first load of
// a description registers its parameters and builds its prototype; later
// loads make instances of the prototype.
#include "base/types.h"
#include "engine/objects/callback.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/vector.h"

constexpr u32 OBJECTPARAM_VALUES = 10;
constexpr u32 OBJECTPARAM_STRING_CAPACITY = 256;
constexpr u32 OBJECTPARAM_BOOLS = 32;

// The registry entry of one description: what object types read in their
// Constructor.
struct ObjectParams {
    u32 configNameHash;  // Hash_String(file name, 0, 1)
    u32 nameHash;        // Hash_String("Name", 0, 1)
    GameObject* prototype;
    f32 fpVal[OBJECTPARAM_VALUES];
    u32 u32Val[OBJECTPARAM_VALUES];
    i32 s32Val[OBJECTPARAM_VALUES];
    Vector3d vector3dVal[OBJECTPARAM_VALUES];
    char stringVal[OBJECTPARAM_VALUES][OBJECTPARAM_STRING_CAPACITY];
    u32 boolVal;  // bit n from "BoolVal<n>"
};

// Model flags handed to the mesh or scene loader.
constexpr u32 OBJECTMODEL_FLAG_1 = 1;
constexpr u32 OBJECTMODEL_FLAG_2 = 2;
constexpr u32 OBJECTMODEL_FLAG_8 = 8;

struct AnimInstance;
struct LwsScene;
struct Mesh;
struct PhysicsBody;

// The working record from which a prototype is built. The texts point into
// the open configuration file (or the caller's storage).
struct ObjectDescription {
    char name[OBJECT_NAME_CAPACITY];
    char configName[OBJECT_NAME_CAPACITY];
    FrameNode* frame;   // null: a new node under parent
    FrameNode* parent;
    const char* visualModel;
    u32 modelFlags;
    LwsScene* scene;        // existing instances to adopt
    Mesh* mesh;
    AnimInstance* animation;
    const char* physicalModel;
    PhysicsBody* body;      // an existing body to adopt
    f32 mass;
    f32 friction;
    f32 restitution;
    u32 active;
    u32 convex;
    u32 phantom;
    u32 pinned;
    u32 limitSpin[3];
    Vector3d centreOfMassShift;
    u32 collisionGroup;
    u32 composite;
    u32 scalable;
    u32 noTextureSharing;
    u32 typeWordA;
    u32 typeWordB;
    u32 ownership;  // 0: OBJECT_OWNS_DEFAULT
    void* userData;
    ObjectConstructor constructor;
    ObjectDestructor destructor;
    ObjectUpdate update;
    ObjectCollision collision;
    ObjectParams* params;
    const char* shadowName;
    const char* shadowMask;
    i32 shadowPixelHeight;
    f32 shadowSize[2];
    f32 motionDamping;
    f32 rotationDamping;
    u32 removeFromPickList;
};

void ObjectDesc_Init();
void ObjectDesc_Shutdown();
// The prototype on the first load of configName, an instance on later ones;
// null when the file is missing or no object can be made.
GameObject* ObjectDesc_Load(const char* configName, FrameNode* frame, ObjectPool* pool);
// The first entry whose file name or "Name" hashes like name.
ObjectParams* ObjectDesc_Find(const char* name);
GameObject* Object_CreateFromDesc(ObjectParams* entry, FrameNode* frame, ObjectParams* params, FrameNode* parent,
                                  ObjectPool* pool);
GameObject* Object_CreateByName(const char* name, FrameNode* frame, ObjectParams* params, FrameNode* parent,
                                ObjectPool* pool);
// A prototype being destroyed leaves its entry, which reads the file again
// on its next load.
void ObjectDesc_ForgetPrototype(const GameObject* object);
// Bit n of the entry's BoolVal mask; 0 for n of 32 or more.
u32 ObjectDesc_GetBool(const ObjectParams* entry, u32 n);
