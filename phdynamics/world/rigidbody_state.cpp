// The rigid body's slice of a system state vector.
#include "phdynamics/world/rigidbody.h"

// Slots 0-2 hold position, 3-6 the quaternion as x, y, z, w, 7-9 linear momentum and 10-12 angular
// velocity. setState and getDerivative must keep this same order.
void RigidBody::getState(f32* out) const {
    out[0] = position.x;
    out[1] = position.y;
    out[2] = position.z;
    out[3] = rotation.x;
    out[4] = rotation.y;
    out[5] = rotation.z;
    out[6] = rotation.w;
    out[7] = linearVelocity.x * mass;
    out[8] = linearVelocity.y * mass;
    out[9] = linearVelocity.z * mass;
    out[10] = angularVelocity.x;
    out[11] = angularVelocity.y;
    out[12] = angularVelocity.z;
}

void RigidBody::setState(const f32* state) {
    position.set(state[0], state[1], state[2]);
    // The constructor takes w first, while the state vector stores it last in slot 6.
    rotation = Quaternion(state[6], state[3], state[4], state[5]);
    // Integrators add to the four components separately, which drifts the quaternion off unit
    // length.
    rotation.normalize();
    // Undoes the product in getState: mass 4 at speed 3 is stored as 12, and 12 * 0.25 gives 3
    // again.
    linearVelocity = Vector4(state[7], state[8], state[9]) * inverseMass;
    angularVelocity.set(state[10], state[11], state[12]);
    updateTransform();
    force.setZero();
    torque.setZero();
}

void RigidBody::getDerivative(f32* out) const {
    out[0] = linearVelocity.x;
    out[1] = linearVelocity.y;
    out[2] = linearVelocity.z;
    // The orientation changes at half of (0, w) * q. With no rotation and angular velocity (0, 2,
    // 0), out[4] becomes 1.
    const Quaternion spin = Quaternion::product(Quaternion(0.0f, angularVelocity.x, angularVelocity.y, angularVelocity.z), rotation);
    out[3] = 0.5f * spin.x;
    out[4] = 0.5f * spin.y;
    out[5] = 0.5f * spin.z;
    out[6] = 0.5f * spin.w;
    out[7] = force.x;
    out[8] = force.y;
    out[9] = force.z;
    const Vector4 spinUp = inverseInertiaWorld.transform(torque);
    out[10] = spinUp.x;
    out[11] = spinUp.y;
    out[12] = spinUp.z;
}

// Turns slots 7-12 back into force and torque, replacing what had accumulated; slots 0-6 are
// ignored. The transform must match the current rotation.
void RigidBody::applyDerivative(const f32* derivative) {
    force.set(derivative[7], derivative[8], derivative[9]);
    // World inertia = R I R^T.
    Matrix3 r, rt, tmp, inertiaWorld;
    transform.getRotation(r);
    rt = r;
    rt.transpose();
    r.mul(tmp, inertiaBody);
    tmp.mul(inertiaWorld, rt);
    torque = inertiaWorld.transform(Vector4(derivative[10], derivative[11], derivative[12]));
}
