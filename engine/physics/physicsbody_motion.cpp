// The body calls on material, velocities, activity and pose.
#include <cmath>

#include "engine/physics/physicsbody.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/quaternion.h"
#include "phdynamics/world/bodyfault.h"
#include "phdynamics/world/rigidbody.h"

namespace {

Vector4 ToVector(const f32 v[3]) { return Vector4(v[0], v[1], v[2]); }

void FromVector(f32 out[3], const Vector4& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// For callers that need the rotation alone; the library call returns the position with it, which
// is dropped.
Quaternion Rotation(const RigidBody* rigid) {
    f32 position[3];
    Quaternion rotation;
    rigid->getPositionAndRotation(position, rotation);
    return rotation;
}

}  // namespace

void Physics_SetRestitution(PhysicsBody* body, f32 restitution) { body->rigidBody->restitution = restitution; }
f32 Physics_GetRestitution(const PhysicsBody* body) { return body->rigidBody->restitution; }
void Physics_SetFriction(PhysicsBody* body, f32 friction) { body->rigidBody->friction = friction; }
f32 Physics_GetFriction(const PhysicsBody* body) { return body->rigidBody->friction; }
f32 Physics_GetMass(const PhysicsBody* body) { return body->rigidBody->mass; }
void Physics_SetMass(PhysicsBody* body, f32 mass) { body->rigidBody->setMass(mass); }
const char* Physics_MassFault(f32 mass) { return BodyFault::ofMass(mass); }
// Fills a descriptor and has it judged, so a radius and mass can be tried without making a body.
const char* Physics_SphereFault(f32 radius, f32 mass) {
    PrimitiveDescriptor d;
    d.type = PrimitiveDescriptor::SPHERE;
    d.radius = radius;
    d.mass = mass;
    return BodyFault::ofPrimitive(d);
}
void Physics_SetUserData(PhysicsBody* body, GameObject* owner) { body->rigidBody->userData = owner; }

f32* Physics_AddForce(PhysicsBody* body, const f32 force[3]) {
    Vector4& accumulator = body->rigidBody->force;
    accumulator += ToVector(force);
    // Points into the rigid body itself, not at a copy: writing through it changes the accumulated
    // force, and it must not outlive the body.
    return &accumulator.x;
}

void Physics_ApplyImpulse(PhysicsBody* body, const f32 impulse[3]) {
    RigidBody* rigid = body->rigidBody;
    // Takes effect on the velocity at once, unlike Physics_AddForce. An impulse of (10, 0, 0) on a
    // body with inverse mass 0.5 adds (5, 0, 0); an inverse mass of 0 adds nothing.
    rigid->linearVelocity += ToVector(impulse) * rigid->inverseMass;
}

void Physics_ApplyImpulseAtPoint(PhysicsBody* body, const f32 impulse[3], const f32 point[3]) {
    RigidBody* rigid = body->rigidBody;
    const Vector4 j = ToVector(impulse);
    rigid->linearVelocity += j * rigid->inverseMass;
    // The spin comes from the lever arm between position and point, both in world space like the
    // inertia used. An arm of (1, 0, 0) with impulse (0, 2, 0) gives (0, 0, 2) before the inverse
    // inertia is applied; a point at the position itself gives no spin.
    rigid->angularVelocity += rigid->inverseInertiaWorld.transform(cross(ToVector(point) - rigid->position, j));
}

void Physics_GetLinearVelocity(const PhysicsBody* body, f32 out[3]) { FromVector(out, body->rigidBody->linearVelocity); }
void Physics_SetLinearVelocity(PhysicsBody* body, const f32 velocity[3]) {
    RigidBody* rigid = body->rigidBody;
    // The check takes both velocities, so the current angular one goes in beside the new linear
    // one. Physics_SetAngularVelocity does the same the other way round.
    if (BodyFault::refuse(BodyFault::ofVelocities(ToVector(velocity), rigid->angularVelocity))) return;
    rigid->linearVelocity = ToVector(velocity);
}
void Physics_GetAngularVelocity(const PhysicsBody* body, f32 out[3]) {
    FromVector(out, body->rigidBody->angularVelocity);
}
void Physics_SetAngularVelocity(PhysicsBody* body, const f32 velocity[3]) {
    RigidBody* rigid = body->rigidBody;
    if (BodyFault::refuse(BodyFault::ofVelocities(rigid->linearVelocity, ToVector(velocity)))) return;
    rigid->angularVelocity = ToVector(velocity);
}
f32 Physics_GetSpeed(const PhysicsBody* body) { return length(body->rigidBody->linearVelocity); }

void Physics_ZeroVelocities(PhysicsBody* body, u32) {
    body->rigidBody->linearVelocity.setZero();
    body->rigidBody->angularVelocity.setZero();
}

void Physics_DampVelocities(PhysicsBody* body, f32 factor) { body->rigidBody->dampVelocities(factor); }

void Physics_LimitSpeed(PhysicsBody* body, f32 speed) {
    Vector4& v = body->rigidBody->linearVelocity;
    const f32 squared = lengthSquared(v);
    // Comparing squares saves the root for a body that is slow enough, and a squared speed that
    // passes is above 0, so the division below is defined. Velocity (6, 0, 8) with limit 5 has 25
    // < 100 and is scaled by 5 / 10 to (3, 0, 4). Written as a negation, the test also leaves the
    // velocity alone when either side is NaN.
    if (!(speed * speed < squared)) return;
    v = v * (speed / std::sqrt(squared));
}

void Physics_ReduceVelocity(PhysicsBody* body, const f32 factors[3], f32 t) {
    Vector4& v = body->rigidBody->linearVelocity;
    // Velocity (10, 10, 10) with factors (0.5, 0, 1) and t 0.5 becomes (7.5, 10, 5). Products of t
    // and factor between 0 and 1 shrink a component; nothing clamps them to that range.
    for (int k = 0; k < 3; ++k) v[k] *= 1.0f - t * factors[k];
}

void Physics_SetPinned(PhysicsBody* body, bool pinned) { body->rigidBody->setPinned(pinned); }

void Physics_SetActive(PhysicsBody* body, bool active) {
    if (!body->rigidBody->isFixed()) body->rigidBody->setActive(active, true);
}

u32 Physics_IsActive(const PhysicsBody* body) { return body->rigidBody->isActive() ? 1 : 0; }
u32 Physics_IsPinned(const PhysicsBody* body) { return body->rigidBody->isPinned() ? 1 : 0; }
u32 Physics_IsMovable(const PhysicsBody* body) {
    return body->rigidBody->isFixed() || body->rigidBody->isPinned() ? 0 : 1;
}

void Physics_SetPhantom(PhysicsBody* body, bool phantom) { body->rigidBody->setPhantom(phantom); }
void Physics_SetCollisionGroup(PhysicsBody* body, u32 group) { body->rigidBody->setCollisionGroups(group); }

void Physics_SetPosition(PhysicsBody* body, const f32 position[3]) {
    // The library sets position and rotation together, so the current rotation is read and passed
    // back unchanged.
    body->rigidBody->setPositionAndRotation(position, Rotation(body->rigidBody));
}

void Physics_SetOrientation(PhysicsBody* body, const f32 up[3], const f32 at[3]) {
    f32 position[3];
    Quaternion rotation;
    body->rigidBody->getPositionAndRotation(position, rotation);
    Matrix3 axes;
    // The axes are used as given, so up and at must be perpendicular unit vectors. The column
    // order has to match Physics_GetOrientationAxes, which reads up from column 1 and at from
    // column 2.
    axes.col[0] = cross(ToVector(up), ToVector(at));
    axes.col[1] = ToVector(up);
    axes.col[2] = ToVector(at);
    rotation.setFromMatrix3(axes);
    body->rigidBody->setPositionAndRotation(position, rotation);
}

f32* Physics_GetPosition(const PhysicsBody* body, f32 out[3]) {
    Quaternion rotation;
    body->rigidBody->getPositionAndRotation(out, rotation);
    return out;
}

void Physics_GetOrientationAxes(const PhysicsBody* body, f32 outAt[3], f32 outUp[3]) {
    Matrix3 axes;
    axes.setFromQuaternion(Rotation(body->rigidBody));
    if (outAt) FromVector(outAt, axes.col[2]);
    if (outUp) FromVector(outUp, axes.col[1]);
}

void Physics_LimitSpin(PhysicsBody* body, u32 axis) {
    if (axis > 2) return;
    // Works on a copy, so the rigid body receives the finished tensor in one call.
    Matrix3 inertia = body->rigidBody->inertiaBody;
    for (int k = 0; k < 3; ++k) {
        // Row and column are cleared together, which keeps the tensor symmetric and cuts the axis
        // off from the other two. For axis 1 five of the nine entries become 0 and the four of
        // axes 0 and 2 stay.
        inertia.at(static_cast<int>(axis), k) = 0.0f;
        inertia.at(k, static_cast<int>(axis)) = 0.0f;
    }
    body->rigidBody->setInertiaTensor(inertia);
}

void Physics_SetCentreOfMassOffset(PhysicsBody* body, f32 x, f32 y, f32 z) {
    // The mass properties are updated before the shift, so the offset is applied on top of them;
    // keep this order.
    body->rigidBody->updateMassProperties();
    const f32 offset[3] = {x, y, z};
    body->rigidBody->shiftCentreOfMass(offset);
}
