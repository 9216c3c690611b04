/*
 * Ties an owner to its one or two bodies and keeps child indices valid when either is null.
 */
#include "phdynamics/world/bodyownership.h"

#include "phdynamics/world/rigidbody.h"

namespace BodyOwnership {

void link(PhysicsObject& owner, RigidBody* a, RigidBody* b) {
    for (RigidBody* body : {a, b})
        if (body && !body->containsObject(&owner)) body->addOwnerLink(&owner, 0);
}

int childCount(const RigidBody* a, const RigidBody* b) { return (a != nullptr) + (b != nullptr); }

PhysicsObject* child(RigidBody* a, RigidBody* b, int index) {
    if (index != 0) return b;
    // With a null and b set, childCount gives 1 and index 0 yields b.
    return a ? a : b;
}

void forget(PhysicsObject& owner, RigidBody*& a, RigidBody*& b) {
    owner.releaseChildren();
    owner.notifyOwners(PHYSICS_EVENT_REMOVED);
    a = nullptr;
    b = nullptr;
}

}  // namespace BodyOwnership
