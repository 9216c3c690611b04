/*
 * Keeps a body's activity flag consistent with its fixed and pinned state and with the holders
 * that keep it awake. Changes of activity by pinning or holding go through setActive, which
 * reaches the world by way of the owning system.
 */
#include "phdynamics/world/entity.h"

#include "phdynamics/world/physicssystem.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/subspace.h"

void Entity::setActive(bool active, bool notify) {
    if (active && isFixed()) return;
    if (active) flags |= FLAG_ACTIVE;
    else flags &= ~FLAG_ACTIVE;
    if (notify && system) {
        // A system that is in no world has nobody to tell.
        // Every entity is a rigid body.
        if (Subspace* world = system->getSubspace()) world->setBodyActive(static_cast<RigidBody*>(this), active);
    }
}

void Entity::makeFixed() {
    flags |= FLAG_FIXED;
    flags &= ~FLAG_ACTIVE;
}

void Entity::setPinned(bool pinned) {
    if (pinned) flags |= FLAG_PINNED;
    else flags &= ~FLAG_PINNED;
    // Unpinning a fixed body leaves it inactive, because setActive refuses to wake it.
    setActive(!pinned, true);
}

void Entity::collectPrimitives(PhysicsArray<Primitive*>&) {}

void Entity::interpolate(f32) {}

void Entity::keepAwake(bool hold) {
    if (isFixed() || isPinned()) return;
    if (hold) {
        ++keepAwakeCount;
        // Later holders find the body active and only raise the count, so the world is not told
        // again.
        if (!isActive()) setActive(true, true);
    } else if (--keepAwakeCount < 0) {
        // A release without a matching hold leaves the count at 0, so the next hold still counts
        // as one.
        keepAwakeCount = 0;
    }
}

f32 Entity::getShapeTolerance() const {
    const Subspace* world = system ? system->getSubspace() : nullptr;
    return world ? world->getShapeTolerance() : DEFAULT_SHAPE_TOLERANCE;
}

void Entity::copyEntityFields(const Entity& other) {
    interpolationTime = other.interpolationTime;
    flags = other.flags;
    keepAwakeCount = other.keepAwakeCount;
    system = other.system;
    userData = other.userData;
}
