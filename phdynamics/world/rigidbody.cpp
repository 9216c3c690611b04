#include "phdynamics/world/rigidbody.h"

#include <cfloat>

#include "phbase/math/transformlanes.h"

#include "phcollide/primitive.h"

namespace {

// Adds 0.5 x h x (w as a pure quaternion) x q to q and normalises it.
Quaternion advanceRotation(const Quaternion& q, const Vector4& w, f32 h) {
    const Quaternion spin = Quaternion::product(Quaternion(0.0f, w.x, w.y, w.z), q);
    const f32 s = 0.5f * h;
    Quaternion r(q.w + s * spin.w, q.x + s * spin.x, q.y + s * spin.y, q.z + s * spin.z);
    r.normalize();
    return r;
}

}  // namespace

RigidBody::RigidBody() {
    freezeA.position.set(FLT_MAX, FLT_MAX, FLT_MAX);
    freezeB.position.set(FLT_MAX, FLT_MAX, FLT_MAX);
}

RigidBody::~RigidBody() {
    notifyOwners(PHYSICS_EVENT_REMOVED);
    for (Primitive* primitive : primitives) delete primitive;
}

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
void RigidBody::updateWorldInverseInertia() {
    const TransformLanes r(transform);
    const Matrix3& inertia = inverseInertiaBody;
    const TransformLanes ri(r.rotate(lanesOf(inertia.col[0])), r.rotate(lanesOf(inertia.col[1])),
                            r.rotate(lanesOf(inertia.col[2])), splat(0.0f));
    // The columns of R^T are the rows of R.
    const PointBlock rows = r.rotationRows();
    const Lanes columns[3] = {ri.rotate(rows.x), ri.rotate(rows.y), ri.rotate(rows.z)};
    for (int c = 0; c < 3; ++c) {
        const Vector4 column = vectorOf(columns[c]);
        inverseInertiaWorld.col[c].set(column.x, column.y, column.z);
    }
}

void RigidBody::updateTransform() {
    transform.setRotation(rotation);
    transform.setTranslation(position);
    updateWorldInverseInertia();
    ++transformVersion;
}

void RigidBody::setTransform(const Transform& t) {
    position = t.getTranslation();
    rotation.setFromRotation(t);
    previousPosition = position;
    previousRotation = rotation;
    transform = t;
    updateWorldInverseInertia();
    ++transformVersion;
}

void RigidBody::setPositionAndRotation(const f32 p[3], const Quaternion& q) {
    position = Vector4::fromArray(p) + q.rotate(centreOfMassOffset);
    rotation = q;
    saveState();
    updateTransform();
    updatePrimitiveTransforms();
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
    position += linearVelocity * dt;
    rotation = advanceRotation(rotation, angularVelocity, dt);
    linearVelocity += force * (inverseMass * dt);
    angularVelocity += inverseInertiaWorld.transform(torque) * dt;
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
    updateTransform();
    updatePrimitiveTransforms();
}

void RigidBody::interpolate(f32 t) {
    if (isFixed() || isPinned() || t == interpolationTime) return;
    if (t == 0.0f) {
        position = previousPosition;
        rotation = previousRotation;
    } else {
        const f32 s = t * lastStepLength;
        position = previousPosition + previousLinearVelocity * s;
        rotation = advanceRotation(previousRotation, previousAngularVelocity, s);
    }
    updateTransform();
    updatePrimitiveTransforms();
    interpolationTime = t;
}

void RigidBody::setPhantom(bool phantom) {
    for (Primitive* primitive : primitives) primitive->phantom = phantom ? 1 : 0;
}

void RigidBody::setCollisionGroups(u32 mask) {
    for (Primitive* primitive : primitives) primitive->collisionGroups = mask;
}

void RigidBody::updatePrimitiveTransforms() {
    for (Primitive* primitive : primitives) primitive->updateWorldTransform();
}

void RigidBody::updateBoundingVolumes() {
    for (Primitive* primitive : primitives) {
        primitive->updateWorldTransform();
        primitive->followBody();
    }
}
