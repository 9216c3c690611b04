#include "phdynamics/dashpot/bodypairaction.h"

#include "phdynamics/world/rigidbody.h"

BodyPairAction::BodyPairAction(RigidBody* bodyA, RigidBody* bodyB) : bodyA(bodyA), bodyB(bodyB) {
    for (RigidBody* body : {bodyA, bodyB})
        if (body && !body->containsObject(this)) body->addOwnerLink(this, 0);
}

BodyPairAction::~BodyPairAction() { releaseChildren(); }

PhysicsObject* BodyPairAction::child(int index) const {
    if (index != 0) return bodyB;
    return bodyA ? bodyA : bodyB;
}

int BodyPairAction::childEvent(PhysicsObject*, u32, int event) {
    if (event != PHYSICS_EVENT_REMOVED) return 0;
    releaseChildren();
    notifyOwners(PHYSICS_EVENT_REMOVED);
    bodyA = nullptr;
    bodyB = nullptr;
    return 0;
}
