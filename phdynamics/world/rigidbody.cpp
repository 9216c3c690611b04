/*
 * Keeps a body's pose, the transform and world inverse inertia derived from it, and its primitives
 * in step. Position and rotation are the source: updateTransform rebuilds the derived values from
 * them, and its result goes to updatePrimitiveTransforms. integrate and setTransform leave out
 * that last step, so the primitives stay where they were. saveState records the pose and
 * velocities that restoreState and interpolate start from.
 */
#include "phdynamics/world/rigidbody.h"

#include <cfloat>

#include "phbase/math/transformlanes.h"

#include "phcollide/primitive.h"
#include "phdynamics/world/bodyfault.h"

namespace {

// Adds 0.5 x h x (w as a pure quaternion) x q to q and normalises it.
Quaternion advanceRotation(const Quaternion& q, const Vector4& w, f32 h) {
    const Lanes pure = __builtin_shufflevector(splat(0.0f), lanesOf(w), 0, 4, 5, 6);
    const Lanes spin = Quaternion::productLanes(pure, q.lanes());
    // A first-order step, close only for small turns: w (0, 0, 2) and h 0.1 take the identity to
    // (1, 0, 0, 0.1), which normalised is a turn of 0.1993 rad, not 0.2.
    return Quaternion::quaternionOf(Quaternion::normalizedLanes(q.lanes() + splat(0.5f * h) * spin));
}

}  // namespace

RigidBody::RigidBody() {
    freezeA.position.set(FLT_MAX, FLT_MAX, FLT_MAX);
    freezeB.position.set(FLT_MAX, FLT_MAX, FLT_MAX);
}

RigidBody::~RigidBody() {
    // Owners are told while the primitives still exist; the body owns these and deletes them
    // afterwards.
    notifyOwners(PHYSICS_EVENT_REMOVED);
    for (Primitive* primitive : primitives) delete primitive;
}

// The squared distance from FLT_MAX overflows to infinity, so the next freeze test fails and takes
// the current pose as its reference. A woken body therefore cannot freeze at its first test.
void RigidBody::resetFreezeReferences() {
    freezeA.position.set(FLT_MAX, FLT_MAX, FLT_MAX);
    freezeB.position.set(FLT_MAX, FLT_MAX, FLT_MAX);
}

void RigidBody::setActive(bool active, bool notify) {
    if (active && notify) resetFreezeReferences();
    Entity::setActive(active, notify);
}

void RigidBody::makeFixed() { setMass(0.0f); }

void RigidBody::setPinned(bool pinned) {
    // Motion and pending forces are dropped on unpinning too, so a released body starts from rest.
    linearVelocity.setZero();
    angularVelocity.setZero();
    force.setZero();
    torque.setZero();
    Entity::setPinned(pinned);
}

void RigidBody::collectPrimitives(PhysicsArray<Primitive*>& list) {
    for (Primitive* primitive : primitives) list.pushBack(primitive);
}

// R I R^T in vectors: each column is summed as Matrix3::mul sums it.
inline void RigidBody::updateWorldInverseInertia(const TransformLanes& r) {
    const Matrix3& inertia = inverseInertiaBody;
    const TransformLanes ri(r.rotate(lanesOf(inertia.col[0])), r.rotate(lanesOf(inertia.col[1])),
                            r.rotate(lanesOf(inertia.col[2])), splat(0.0f));
    // The columns of R^T are the rows of R.
    const PointBlock rows = r.rotationRows();
    const Lanes columns[3] = {ri.rotate(rows.x), ri.rotate(rows.y), ri.rotate(rows.z)};
    // Whole columns: the fourth words stay 0, as nothing else writes them.
    for (int c = 0; c < 3; ++c) inverseInertiaWorld.col[c] = vectorOf(columns[c]);
}

void RigidBody::updateWorldInverseInertia() { updateWorldInverseInertia(TransformLanes(transform)); }

TransformLanes RigidBody::updateTransform() {
    Lanes columns[3];
    Quaternion::rotationColumns(rotation.lanes(), columns);
    const TransformLanes placement(columns[0], columns[1], columns[2], lanesOf(position));
    placement.store(transform);
    updateWorldInverseInertia(placement);
    ++transformVersion;
    return placement;
}

void RigidBody::updatePrimitiveTransforms(const TransformLanes& placement) {
    for (Primitive* primitive : primitives) primitive->followPlacement(placement);
}

// Takes t as the pose of the centre of mass itself, without the offset that setPositionAndRotation
// adds. The previous pose moves along, but the previous velocities stay.
void RigidBody::setTransform(const Transform& t) {
    position = t.getTranslation();
    rotation.setFromRotation(t);
    previousPosition = position;
    previousRotation = rotation;
    transform = t;
    updateWorldInverseInertia();
    ++transformVersion;
}

bool RigidBody::setPositionAndRotation(const f32 p[3], const Quaternion& q) {
    if (BodyFault::refuse(BodyFault::ofPose(Vector4::fromArray(p), q))) return false;
    // With offset (0, 1, 0), p (5, 0, 0) and a quarter turn about z, the offset turns to (-1, 0,
    // 0) and the centre lands at (4, 0, 0). getPositionAndRotation subtracts the same turned
    // offset.
    position = Vector4::fromArray(p) + q.rotate(centreOfMassOffset);
    rotation = q;
    saveState();
    updatePrimitiveTransforms(updateTransform());
    return true;
}

void RigidBody::getPositionAndRotation(f32 positionOut[3], Quaternion& rotationOut) const {
    (position - rotation.rotate(centreOfMassOffset)).toArray(positionOut);
    rotationOut = rotation;
}

void RigidBody::dampVelocities(f32 factor) {
    linearVelocity *= 1.0f - factor;
    angularVelocity *= 1.0f - factor;
}

void RigidBody::integrate(f32 dt) {
    // The pose advances with the velocities from before this step's forces: from rest, force 10
    // with inverse mass 1 and dt 0.1 gives speed 1 but no movement yet. The torque likewise uses
    // the inertia of the old pose, as updateTransform comes last.
    position += linearVelocity * dt;
    rotation = advanceRotation(rotation, angularVelocity, dt);
    linearVelocity += force * (inverseMass * dt);
    angularVelocity += inverseInertiaWorld.transform(torque) * dt;
    // Accumulated forces act for one step only.
    force.setZero();
    torque.setZero();
    updateTransform();
}

void RigidBody::saveState() {
    previousPosition = position;
    previousRotation = rotation;
    previousLinearVelocity = linearVelocity;
    previousAngularVelocity = angularVelocity;
}

void RigidBody::restoreState() {
    position = previousPosition;
    rotation = previousRotation;
    linearVelocity = previousLinearVelocity;
    angularVelocity = previousAngularVelocity;
    updatePrimitiveTransforms(updateTransform());
}

void RigidBody::interpolate(f32 t) {
    if (isFixed() || isPinned() || t == interpolationTime) return;
    if (t == 0.0f) {
        position = previousPosition;
        rotation = previousRotation;
    } else {
        // t is a fraction of the last step: 0.5 of a 0.02 step gives s 0.01. Starting from the
        // saved state each time keeps repeated calls from adding up, and the current velocities
        // are untouched.
        const f32 s = t * lastStepLength;
        position = previousPosition + previousLinearVelocity * s;
        rotation = advanceRotation(previousRotation, previousAngularVelocity, s);
    }
    updatePrimitiveTransforms(updateTransform());
    interpolationTime = t;
}

void RigidBody::setPhantom(bool phantom) {
    for (Primitive* primitive : primitives) primitive->phantom = phantom ? 1 : 0;
}

void RigidBody::setCollisionGroups(u32 mask) {
    for (Primitive* primitive : primitives) primitive->collisionGroups = mask;
}

void RigidBody::updateBoundingVolumes() {
    for (Primitive* primitive : primitives) {
        primitive->updateWorldTransform();
        primitive->followBody();
    }
}
