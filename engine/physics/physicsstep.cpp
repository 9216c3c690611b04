#include "engine/physics/physicsstep.h"

#include <cmath>

#include "engine/core/blockpool.h"
#include "engine/objects/framenode.h"
#include "engine/objects/matrix.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsscene.h"
#include "engine/physics/physicsworld.h"
#include "phbase/time/splitreal.h"
#include "phdynamics/world/bodyfault.h"
#include "phdynamics/world/physicsenvironment.h"
#include "phdynamics/world/rigidbody.h"

namespace {

// Rotations closer to the identity than this are taken as none.
constexpr f32 kSmallestAngle = 0.01f;

PhysicsBody** FindEntry(BlockPool* list, PhysicsBody* body) {
    return static_cast<PhysicsBody**>(BlockPool_Iterate(
        list, [](void* entry, void* wanted) -> u32 { return *static_cast<PhysicsBody**>(entry) == wanted; }, body));
}

u32 CopyEntryPose(void* entry, void*) {
    Physics_CopyPose(*static_cast<PhysicsBody**>(entry));
    return 0;
}

}  // namespace

void Physics_StepWorld(PhysicsWorld* world, f32 frameSeconds) {
    // Not a number counts as more than the largest frame.
    const f32 dt = frameSeconds <= PHYSICS_MAX_FRAME ? frameSeconds : PHYSICS_MAX_FRAME;
    // A frame that takes no time (or negative time) has no substep to run.
    if (dt > 0.0f) {
        world->time += dt;
        // The original raised the x87 precision here; on SSE arithmetic there
        // is nothing to switch.
        SplitReal time;
        time.set(world->time);
        world->scene->environment->step(time, static_cast<int>(std::ceil(dt * PHYSICS_SUBSTEPS_PER_SECOND)));
    }
    BlockPool_Iterate(world->simulatedBodies, CopyEntryPose, nullptr);
}

void Physics_CopyPose(PhysicsBody* body) {
    if (!body->frame) return;
    f32 position[3];
    Quaternion q;
    body->rigidBody->getPositionAndRotation(position, q);
    f32 angle = 2.0f * std::acos(std::fabs(q.w));
    Vector3d axis = {0.0f, 1.0f, 0.0f};
    if (!std::isfinite(angle) || std::fabs(angle) < kSmallestAngle) {
        angle = 0.0f;
    } else {
        f32 s = std::sqrt(1.0f - q.w * q.w);
        if (q.w < 0.0f) s = -s;
        axis = {q.x / s, q.y / s, q.z / s};
        if (Vector3d_Length(&axis) != 0.0f)
            Vector3d_Normalize(&axis);
        else
            axis = {0.0f, 1.0f, 0.0f};
    }
    // Frame nodes turn row vectors: the same turn has the opposite angle.
    if (!(body->flags & PHYSICS_BODY_KEEP_ROTATION)) FrameNode_SetRotation(body->frame, &axis, -angle);
    if (!(body->flags & PHYSICS_BODY_KEEP_POSITION)) {
        const Vector3d p = {position[0], position[1], position[2]};
        FrameNode_SetPosition(body->frame, &p);
    }
}

u32 Physics_AddBody(PhysicsWorld* world, PhysicsBody* body, const f32 position[3], const f32* at, const f32* up,
                    const char** refused) {
    body->rigidBody->linearVelocity.setZero();
    body->rigidBody->angularVelocity.setZero();
    Quaternion rotation;
    if (at && up) {
        const Vector3d origin = {0.0f, 0.0f, 0.0f};
        const Vector3d a = {at[0], at[1], at[2]};
        const Vector3d u = {up[0], up[1], up[2]};
        Matrix4 m;
        Matrix4_FromAtUp(&m, &origin, &a, &u);
        f32 xyzw[4];
        Matrix4_ToQuaternion(xyzw, &m);
        rotation = Quaternion(xyzw[3], xyzw[0], xyzw[1], xyzw[2]);
    }
    if (const char* fault = BodyFault::ofPose(Vector4(position[0], position[1], position[2]), rotation)) {
        if (refused) *refused = fault;
        return 0;
    }
    const bool listed = Physics_SetBodySimulated(world, body, true) != nullptr;
    if (!listed) {
        // Placed where it was asked to be, so that its pose and its frame
        // agree, but left still: out of the list its frame would not follow.
        PhysicsScene::placeBody(body->rigidBody, position, rotation);
        return 0;
    }
    if (world->scene->addBody(body->rigidBody, position, rotation, 0)) return 1;
    Physics_SetBodySimulated(world, body, false);
    if (refused) *refused = BodyFault::ofBody(*body->rigidBody);
    return 0;
}

void Physics_RemoveBody(PhysicsWorld* world, PhysicsBody* body) {
    Physics_SetBodySimulated(world, body, false);
    world->scene->removeBody(body->rigidBody);
}

PhysicsBody** Physics_SetBodySimulated(PhysicsWorld* world, PhysicsBody* body, bool on) {
    PhysicsBody** entry = FindEntry(world->simulatedBodies, body);
    if (!on) {
        if (entry) BlockPool_Free(world->simulatedBodies, entry);
        return nullptr;
    }
    if (entry) return entry;
    entry = static_cast<PhysicsBody**>(BlockPool_Alloc(world->simulatedBodies));
    if (entry) *entry = body;
    return entry;
}
