/*
 * Turns a description record into a prototype game object and later picks which level of detail
 * each object shows. Creation settles the physics body first, because the physics library may
 * refuse it, and takes a pool record only after that; the frame, visual, shadow, body settings and
 * callbacks then fill the record in that order. Loading a visual from a model file also probes for
 * its numbered lower-detail variants, and the count found drives the later choice. That choice
 * runs per object against a viewer position and works by swapping the frame's mesh or by attaching
 * and detaching scene frames.
 */
#include "engine/scene/objectmodel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/assets/mesh.h"
#include "engine/assets/meshload.h"
#include "engine/core/blockpool.h"
#include "engine/core/hash.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/bodymodel.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "engine/scene/sceneobjects.h"

namespace {

constexpr u32 kSphereNameLength = 6;  // "SPHERE"

// Squared distances from the bounding sphere at which each level shows.
constexpr f32 kMainModelRange = 35.0f * 35.0f;
// Squares of 70, 100, 200 and 300, so distances are compared without a square root. There are four
// limits, so a fifth level is reached only through the fallback in ChooseLevel.
constexpr f32 kLodRanges[] = {70.0f * 70.0f, 100.0f * 100.0f, 200.0f * 200.0f, 300.0f * 300.0f};

// The first source present wins: a ready animation, then a ready scene, then a ready mesh, and
// only then the model name. The ready-made sources return early and get no lower-detail models.
// object->frame must already be set, since meshes and loaded scenes are placed on it.
void LoadVisual(GameObject* object, ObjectDescription* d) {
    if (d->animation) {
        object->animation = d->animation;
        return;
    }
    if (d->scene) {
        object->scene = d->scene;
        return;
    }
    if (d->mesh) {
        object->mesh = d->mesh;
        FrameNode_SetMesh(object->frame, d->mesh);
        return;
    }
    const char* visual = d->visualModel;
    if (!visual || std::strstr(visual, "NOVISUAL")) return;
    // The switch is global to mesh loading, so its value is saved here and put back after the
    // load; otherwise one description's noTextureSharing would affect later models.
    const u32 sharing = Mesh_GetTexDictionarySwitch();
    if (d->noTextureSharing) Mesh_SetTexDictionarySwitch(1);
    if (std::strstr(visual, ".lwo")) {
        object->mesh = Mesh_Load(visual, d->modelFlags);
        FrameNode_SetMesh(object->frame, object->mesh);
        Object_LoadLodModels(object, d);
    } else if (std::strstr(visual, ".lws")) {
        // The scene gets a frame of its own below the object's, so that Object_UpdateLod can
        // detach the whole scene without touching object->frame.
        object->sceneFrame = FrameNode_Create(object->frame);
        object->scene = Scene_Load(visual, object->sceneFrame, d->modelFlags);
        Object_LoadLodModels(object, d);
    } else {
        object->animation = AnimInstance_Load(visual, "ANIM", object->frame, Object_GetAnimationParam());
    }
    Mesh_SetTexDictionarySwitch(sharing);
}

bool IsSphere(const char* model) { return std::strstr(model, "SPHERE") != nullptr; }
// The radius is the number after the six letters: "SPHERE2.5" gives 2.5. Text with no number there
// gives 0.
f32 SphereRadius(const char* model) { return std::strtof(model + kSphereNameLength, nullptr); }

// Why the physics library would refuse the body the description asks for;
// null when it would not (or when it asks for none).
const char* BodyFault(const ObjectDescription* d) {
    const char* model = d->physicalModel;
    // A ready-made body is taken as it is, so neither its mass nor its shape is checked here.
    if (d->body || !model) return nullptr;
    return IsSphere(model) ? Physics_SphereFault(SphereRadius(model), d->mass) : Physics_MassFault(d->mass);
}

// The description's body; null when it asks for none or its model file
// cannot be read (the object is kept without a body), and null with refused
// naming the fault when the physics library refuses the model's geometry.
PhysicsBody* MakeBody(const ObjectDescription* d, const char** refused) {
    if (d->body) return d->body;
    const char* model = d->physicalModel;
    if (!model) return nullptr;
    PhysicsWorld* world = Object_GetPhysicsWorld();
    if (IsSphere(model)) return Physics_CreateSphereBody(world, SphereRadius(model), d->mass);
    if (!std::strstr(model, ".lwo")) return nullptr;
    // composite takes precedence over convex when both are set; with neither, the body uses the
    // plain mesh kind.
    const u32 kind = d->composite ? BODYMODEL_COMPOSITE : d->convex ? BODYMODEL_CONVEX : BODYMODEL_MESH;
    FrameNode* spawn = Object_GetSpawnFrame();
    if (!d->scalable || !spawn) return Physics_CreateBodyFromModelUnscaled(model, world, d->mass, kind, refused);
    Matrix4 local;
    FrameNode_GetMatrix(spawn, &local);
    Vector3d rows[3];
    // The length of each row of the spawn frame's matrix is the scale along that axis, whatever
    // the rotation: a frame scaled by 2, 1, 1 gives lengths 2, 1, 1. The body is built at that
    // size.
    for (int i = 0; i < 3; ++i) rows[i] = Matrix4_Row(&local, i);
    return Physics_CreateBodyFromModel(model, world, d->mass, kind, Vector3d_Length(&rows[0]),
                                       Vector3d_Length(&rows[1]), Vector3d_Length(&rows[2]), refused);
}

GameObject* LeaveOut(const ObjectDescription* d, const char* fault) {
    std::fprintf(stderr, "Object \"%s\" (%s): the physics library refuses its body (%s); the object is left out\n",
                 d->name, d->configName, fault);
    return nullptr;
}

void ApplyBodySettings(GameObject* object, const ObjectDescription* d) {
    PhysicsBody* body = object->body;
    Physics_SetMass(body, d->mass);
    Physics_SetCollisionGroup(body, d->collisionGroup);
    object->collisionGroup = d->collisionGroup;
    Physics_SetRestitution(body, d->restitution);
    Physics_SetFriction(body, d->friction);
    Physics_SetActive(body, d->active != 0);
    Physics_SetPhantom(body, d->phantom != 0);
    static constexpr u32 kSpinFlags[3] = {OBJECT_SPIN_LIMIT_X, OBJECT_SPIN_LIMIT_Y, OBJECT_SPIN_LIMIT_Z};
    for (u32 axis = 0; axis < 3; ++axis) {
        if (!d->limitSpin[axis]) continue;
        Physics_LimitSpin(body, axis);
        object->flags |= kSpinFlags[axis];
    }
    if (d->phantom) object->flags |= OBJECT_PHANTOM;
    if (d->active) object->flags |= OBJECT_ACTIVE;
    if (d->removeFromPickList) object->flags |= OBJECT_NOT_PICKABLE;
    // A mass of zero or less marks the object as fixed, and pinned is then ignored; only a body
    // with positive mass can be pinned.
    if (d->mass <= 0.0f) {
        object->flags |= OBJECT_FIXED;
    } else if (d->pinned) {
        Physics_SetPinned(body, true);
        object->flags |= OBJECT_PINNED;
    }
    const Vector3d& shift = d->centreOfMassShift;
    if (shift.x != 0.0f || shift.y != 0.0f || shift.z != 0.0f)
        Physics_SetCentreOfMassOffset(body, shift.x, shift.y, shift.z);
}

f32 Clamp01(f32 value) { return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; }

u32 UpdateLodOf(void* block, void* viewer) {
    Object_UpdateLod(static_cast<GameObject*>(block), static_cast<const Vector3d*>(viewer));
    return 0;
}

// The level for a squared distance from the bounding sphere: -1 the main model.
i32 ChooseLevel(f32 d, u32 lodCount) {
    // With two levels, a distance of 80 (6400 squared) fails 4900 and passes 10000, giving level
    // 1. At 150 (22500) the limits for levels 2 and 3 would pass, but those levels do not exist,
    // so the fallback returns the last one, again 1. The caller makes sure lodCount is not zero.
    if (d < kMainModelRange) return -1;
    for (u32 level = 0; level < 4; ++level)
        if (d < kLodRanges[level] && lodCount > level) return static_cast<i32>(level);
    return static_cast<i32>(lodCount) - 1;
}

}  // namespace

GameObject* Object_CreatePrototype(ObjectPool* pool, ObjectDescription* d) {
    if (!d) return nullptr;
    if (const char* fault = BodyFault(d)) return LeaveOut(d, fault);
    const char* refused = nullptr;
    PhysicsBody* body = MakeBody(d, &refused);
    if (refused) return LeaveOut(d, refused);
    GameObject* object = Object_AllocRecord(pool);
    if (!object) {
        // Only a body made here is destroyed; one supplied in the description still belongs to the
        // caller.
        if (body && body != d->body) Physics_DestroyBody(Object_GetPhysicsWorld(), body);
        return nullptr;
    }
    object->frame = d->frame ? d->frame : FrameNode_Create(d->parent);
    LoadVisual(object, d);
    object->body = body;
    if (d->shadowName && d->shadowPixelHeight) {
        object->shadow = Sprite3d_LoadSprite(d->shadowName, d->shadowMask, d->shadowPixelHeight, 1);
        object->shadowSize[0] = d->shadowSize[0];
        object->shadowSize[1] = d->shadowSize[1];
        object->flags |= OBJECT_SHADOW;
    }
    if (object->body) ApplyBodySettings(object, d);
    Object_BindOwner(object);
    object->typeWordA = d->typeWordA;
    object->typeWordB = d->typeWordB;
    object->userData = d->userData;
    std::snprintf(object->name, sizeof(object->name), "%s", d->name);
    // The hash is taken from the stored name, which snprintf may have cut to fit, so it matches
    // object->name and not necessarily d->name.
    object->nameHash = Hash_String(object->name, 0, 1);
    // Stored as the fraction kept rather than the fraction lost: a damping of 0.25 becomes 0.75,
    // and 1.5 becomes -0.5, which is clamped to 0.
    object->motionDamping = Clamp01(1.0f - d->motionDamping);
    object->rotationDamping = Clamp01(1.0f - d->rotationDamping);
    object->removeFromPickList = d->removeFromPickList;
    object->ownership = d->ownership ? d->ownership : OBJECT_OWNS_DEFAULT;
    object->constructor = d->constructor;
    object->destructor = d->destructor;
    object->update = d->update;
    object->collision = d->collision;
    // The constructor runs once the record is filled in, so it sees the frame, visual, body and
    // callbacks. The pick list step comes after it and reads the fields again, so it respects
    // changes the constructor makes to them.
    if (object->constructor) object->constructor(object, d->params);
    if (object->removeFromPickList && object->body) Physics_RemoveFromPickList(object->body);
    return object;
}

void Object_LoadLodModels(GameObject* object, ObjectDescription* d) {
    char base[OBJECT_NAME_CAPACITY];
    std::snprintf(base, sizeof(base), "%s", d->visualModel);
    // The extension is cut at the last dot, so "tree.lwo" is probed as "tree_LOD0.lwo",
    // "tree_LOD1.lwo" and so on. Numbering must have no gaps: if LOD1 fails to load, LOD2 is not
    // tried.
    if (char* dot = std::strrchr(base, '.')) *dot = 0;
    u32 level = 0;
    for (; level < OBJECT_MAX_LODS; ++level) {
        char name[OBJECT_NAME_CAPACITY + 16];
        if (object->mesh) {
            std::snprintf(name, sizeof(name), "%s_LOD%u.lwo", base, level);
            object->lodMeshes[level] = Mesh_Load(name, d->modelFlags);
            if (!object->lodMeshes[level]) break;
        } else {
            std::snprintf(name, sizeof(name), "%s_LOD%u.lws", base, level);
            // The frame is created without a parent, so the level stays out of the object's
            // hierarchy until Object_UpdateLod attaches it.
            object->lodFrames[level] = FrameNode_Create(nullptr);
            object->lodScenes[level] = Scene_Load(name, object->lodFrames[level], d->modelFlags);
            if (!object->lodScenes[level]) {
                FrameNode_DestroyRef(&object->lodFrames[level]);
                break;
            }
        }
    }
    object->lodCount = level;
}

void Object_UpdateLodPool(ObjectPool* pool, FrameNode* viewer) {
    if (!pool || !viewer) return;
    Vector3d position;
    FrameNode_GetPosition(viewer, &position);
    BlockPool_Iterate(pool, UpdateLodOf, &position);
}

void Object_UpdateLod(GameObject* object, const Vector3d* viewer) {
    if (!object || !object->lodCount || !object->frame) return;
    Vector3d p;
    FrameNode_GetPosition(object->frame, &p);
    f32 radius = 0.0f;
    // The bounds are those of the mesh shown at the moment, which may itself be a lower level.
    // With no mesh on the frame the radius stays 0 and the distance is measured to the frame's
    // position.
    if (Mesh* shown = FrameNode_GetMesh(object->frame)) {
        Vector3d centre;
        if (Mesh_GetBounds(shown, &centre, &radius)) Vector3d_Add(&p, &p, &centre);
    }
    f32 d = Vector3d_DistanceSquared(&p, viewer);
    i32 level = -1;
    // A viewer inside the sphere keeps level -1, the main model. Outside it, a centre distance of
    // 100 with radius 20 leaves 80 to the surface, and that is what the ranges are compared with.
    if (radius * radius <= d) {
        // Measure from the sphere's surface toward the viewer.
        Vector3d toward;
        Vector3d_Sub(&toward, viewer, &p);
        Vector3d_Normalize(&toward);
        Vector3d_Scale(&toward, &toward, radius);
        Vector3d_Add(&p, &p, &toward);
        d = Vector3d_DistanceSquared(&p, viewer);
        level = ChooseLevel(d, object->lodCount);
    }
    // Start from the main scene attached and every level detached, so that at most one level is
    // attached afterwards, whichever was shown before.
    if (object->sceneFrame) FrameNode_Attach(object->sceneFrame, object->frame);
    for (FrameNode* lodFrame : object->lodFrames)
        if (lodFrame) FrameNode_Attach(lodFrame, nullptr);
    if (level >= 0 && object->lodFrames[level]) {
        if (object->sceneFrame) FrameNode_Attach(object->sceneFrame, nullptr);
        FrameNode_Attach(object->lodFrames[level], object->frame);
        FrameNode_SetMesh(object->frame, nullptr);
        return;
    }
    Mesh* mesh = level >= 0 ? object->lodMeshes[level] : object->mesh;
    if (mesh) FrameNode_SetMesh(object->frame, mesh);
}
