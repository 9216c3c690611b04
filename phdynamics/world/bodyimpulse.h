#pragma once
// Velocity changes by impulses, as actions, constraints and vehicles push
// bodies. A fixed or pinned body is immovable and takes no impulse.
#include "phbase/math/vector4.h"
#include "phdynamics/world/rigidbody.h"

inline bool isMovable(const RigidBody& body) { return !body.isFixed() && !body.isPinned(); }

// linear velocity += J / m; angular velocity += Iinv (cross(p - c, J)).
inline void applyImpulseAt(RigidBody& body, const Vector4& impulse, const Vector4& point) {
    body.linearVelocity += impulse * body.inverseMass;
    body.angularVelocity += body.inverseInertiaWorld.transform(cross(point - body.position, impulse));
}

// angular velocity += Iinv L.
inline void applyAngularImpulse(RigidBody& body, const Vector4& impulse) {
    body.angularVelocity += body.inverseInertiaWorld.transform(impulse);
}
