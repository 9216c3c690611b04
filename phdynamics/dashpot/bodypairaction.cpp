/*
 * Leaves the owner links to BodyOwnership, which is given both body pointers on each call; the
 * destructor lets go of the bodies through releaseChildren.
 */
#include "phdynamics/dashpot/bodypairaction.h"

#include "phdynamics/world/bodyownership.h"

BodyPairAction::BodyPairAction(RigidBody* bodyA, RigidBody* bodyB) : bodyA(bodyA), bodyB(bodyB) {
    BodyOwnership::link(*this, bodyA, bodyB);
}

BodyPairAction::~BodyPairAction() { releaseChildren(); }

int BodyPairAction::childCount() const { return BodyOwnership::childCount(bodyA, bodyB); }

PhysicsObject* BodyPairAction::child(int index) const { return BodyOwnership::child(bodyA, bodyB, index); }

int BodyPairAction::childEvent(PhysicsObject*, u32, int event) {
    // Both bodies are dropped whichever one was removed, so derived actions test bodyA for null
    // before acting.
    if (event == PHYSICS_EVENT_REMOVED) BodyOwnership::forget(*this, bodyA, bodyB);
    return 0;
}
