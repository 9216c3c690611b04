/*
 * Puts a body at a given pose, has the collision detector look at that one body there, and turns
 * the findings into a result code. Pose, bounding volumes and activity are set before detection,
 * so the answer belongs to the new place. Penetrations are handled first and end the call with
 * events alone; otherwise each contact may push the other body and is then handed to the
 * dispatcher.
 */
#include "engine/physics/bodyplace.h"

#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsworld.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/quaternion.h"
#include "phcollide/collisiondetector.h"
#include "phcollide/primitive.h"
#include "phdynamics/world/collisiondetectorholder.h"
#include "phdynamics/world/collisioneventdispatcher.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/subspace.h"

namespace {

Vector4 ToVector(const f32 v[3]) { return Vector4(v[0], v[1], v[2]); }

// Pushes the other body away from the placed one along n.
void Shove(RigidBody* other, const Vector4& n, const Vector4& point, f32 strength) {
    const Vector4 impulse = -n * strength;
    // The velocity change is impulse times inverse mass: n (0, 1, 0), strength 10 and inverse mass
    // 0.5 change it by (0, -5, 0).
    other->linearVelocity = other->linearVelocity + impulse * other->inverseMass;
    const Vector4 arm = point - other->position;
    other->angularVelocity = other->angularVelocity + other->inverseInertiaWorld.transform(cross(arm, impulse));
    other->setActive(true, true);
}

}  // namespace

void Physics_SetTransform(PhysicsBody* body, const f32 position[3], const f32 up[3], const f32 at[3]) {
    Matrix3 axes;
    // up and at must be perpendicular unit vectors, since nothing here normalizes them. Up (0, 1,
    // 0) and at (0, 0, 1) give (1, 0, 0), the unrotated pose.
    axes.col[0] = cross(ToVector(up), ToVector(at));
    axes.col[1] = ToVector(up);
    axes.col[2] = ToVector(at);
    Quaternion rotation;
    rotation.setFromMatrix3(axes);
    body->rigidBody->setPositionAndRotation(position, rotation);
}

u32 Physics_TryPlaceBody(PhysicsWorld* world, PhysicsBody* body, const f32 position[3], const f32 up[3],
                         const f32 at[3], f32 strength) {
    if (!world || !body) return PLACE_PENETRATES;
    Physics_SetTransform(body, position, up, at);
    // The detector sees the body where it now is.
    body->rigidBody->updateBoundingVolumes();
    Physics_SetActive(body, true);
    Subspace* subspace = Physics_GetSubspace(world);
    CollisionDetectorHolder* holder = subspace->getDetectorHolder();
    CollisionEventDispatcher* dispatcher = subspace->getCollisionEventDispatcher();
    // Freed at the end of the scope (PhysicsList_Release's work).
    CollidablePairList penetrations;
    ContactListVector contacts;
    CollidablePairList phantoms;
    holder->detectBody(body->rigidBody, penetrations, contacts, phantoms);
    if (penetrations.getSize() > 0) {
        for (const CollidablePair& pair : penetrations) {
            CollisionEvent event(pair.first, pair.second);
            dispatcher->handleEvent(event);
        }
        return PLACE_PENETRATES;
    }
    if (contacts.empty()) return PLACE_CLEAR;
    for (ContactList& record : contacts) {
        // The placed body can be on either side of the record, so the normal is flipped when it is
        // second; Shove relies on that one direction.
        const bool firstIsOurs = record.first->body == body->rigidBody;
        RigidBody* other = RigidBody::of(firstIsOurs ? record.second->body : record.first->body);
        const Vector4 n = firstIsOurs ? record.point.normal : -record.point.normal;
        // A strength of 0 or less turns off the push, but the contact event is still sent and the
        // result is still PLACE_TOUCHES.
        if (strength > 0.0f && other && !other->isFixed() && !other->isPinned())
            Shove(other, n, record.point.position, strength);
        ContactEvent event(&record, record.first, record.second, record.point.position, n);
        dispatcher->handleEvent(event);
    }
    return PLACE_TOUCHES;
}
