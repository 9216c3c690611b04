#include <cmath>

#include "engine/core/blockpool.h"
#include "engine/draw/quadbatch.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/vector.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"

namespace {

constexpr f32 kProbeDepth = 2000.0f;
constexpr f32 kShadowLift = 0.05f;     // above the ground that was hit
constexpr f32 kShadowDropLift = 0.2f;  // above the probe's end when nothing was hit
constexpr f32 kShadowAlpha = 0.25f;

void DampVelocities(GameObject* object) {
    if (!object->body) return;
    f32 v[3];
    if (object->motionDamping < 1.0f) {
        Physics_GetLinearVelocity(object->body, v);
        for (f32& c : v) c *= object->motionDamping;
        Physics_SetLinearVelocity(object->body, v);
    }
    if (object->rotationDamping < 1.0f) {
        Physics_GetAngularVelocity(object->body, v);
        for (f32& c : v) c *= object->rotationDamping;
        Physics_SetAngularVelocity(object->body, v);
    }
}

// A streak runs along its axis and turns about it from the level by its
// angle. With the shadow's forward vector as the axis, this is the turn that
// lays the streak's width along the ground (normal x forward, the turn with
// its face up: the other way round its face looks down into the ground and
// the streak is culled), so the shadow lies in the ground's plane instead
// of standing on it.
f32 GroundTurn(const GameObject* object) {
    const Vector3d level = {0.0f, 1.0f, 0.0f};
    Vector3d forward = object->shadowForward;
    Vector3d_Normalize(&forward);
    Vector3d side, third, across;
    Vector3d_Cross(&side, &forward, &level);
    Vector3d_Normalize(&side);
    Vector3d_Cross(&third, &forward, &side);
    Vector3d_Cross(&across, &object->shadowNormal, &forward);
    return std::atan2(Vector3d_Dot(&across, &third), Vector3d_Dot(&across, &side));
}

// Probes the ground below the object only when it has moved, then draws the
// shadow where it lies.
void PlaceShadow(GameObject* object) {
    Vector3d p;
    FrameNode_GetPosition(object->frame, &p);
    if (p.x != object->lastProbe.x || p.y != object->lastProbe.y || p.z != object->lastProbe.z) {
        object->lastProbe = p;
        const f32 from[3] = {p.x, p.y, p.z};
        const f32 to[3] = {p.x, p.y - kProbeDepth, p.z};
        f32 hit[3];
        f32 normal[3];
        if (Physics_PickRay(0, from, to, hit, normal)) {
            object->shadowPosition = {hit[0], hit[1] + kShadowLift, hit[2]};
            object->shadowNormal = {normal[0], normal[1], normal[2]};
            const Vector3d ahead = {0.0f, 0.0f, 1.0f};
            Vector3d side;
            Vector3d_Cross(&side, &object->shadowNormal, &ahead);
            Vector3d_Cross(&object->shadowForward, &side, &object->shadowNormal);
        } else if (object->flags & OBJECT_SHADOW_AT_PROBE_END) {
            object->shadowPosition = {to[0], to[1] + kShadowDropLift, to[2]};
            object->shadowNormal = {0.0f, 1.0f, 0.0f};
            object->shadowForward = {0.0f, 0.0f, 1.0f};
        }
    }
    const f32 position[3] = {object->shadowPosition.x, object->shadowPosition.y, object->shadowPosition.z};
    const f32 forward[3] = {object->shadowForward.x, object->shadowForward.y, object->shadowForward.z};
    QuadBatch_AddStreak(nullptr, object->shadow, position, forward, GroundTurn(object), 1.0f, 1.0f, 1.0f,
                        kShadowAlpha, object->shadowSize, 0);
}

u32 UpdateObject(void* block, void* arg) {
    auto* object = static_cast<GameObject*>(block);
    const f32 seconds = *static_cast<const f32*>(arg);
    // Read before the callback: a record it destroys is not read again.
    ObjectPool* pool = object->pool;
    Object_ClearDestroyed();
    if (object->update) object->update(object, seconds);
    // A callback that destroyed anything may have destroyed this record.
    if (Object_WasDestroyed() && !Object_IsLive(pool, object)) return 0;
    object->contactCount = 0;
    DampVelocities(object);
    if (object->shadow && (object->flags & OBJECT_SHADOW)) PlaceShadow(object);
    return 0;
}

}  // namespace

void Object_UpdatePool(ObjectPool* pool, f32 seconds) {
    if (!pool) return;
    BlockPool_Iterate(pool, UpdateObject, &seconds);
}
