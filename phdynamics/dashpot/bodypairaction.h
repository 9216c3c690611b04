#pragma once
// An action on one or two bodies that it owns through owner links. When a
// body is destroyed first, the action forgets both bodies and tells its own
// owners that it can no longer act.
#include "phdynamics/world/action.h"

class RigidBody;

class BodyPairAction : public Action {
public:
    // Becomes an owner of each body it is not yet linked to; bodyB may be
    // null.
    BodyPairAction(RigidBody* bodyA, RigidBody* bodyB);
    ~BodyPairAction() override;

    int childCount() const override;
    PhysicsObject* child(int index) const override;
    int childEvent(PhysicsObject* child, u32 listIndex, int event) override;

    // The step: dt is the time from the world's current time to time.
    void applyAction(Subspace* world, SplitReal time) override = 0;
    void applyStep(Subspace* world, SplitReal time) override { applyAction(world, time); }

    RigidBody* bodyA;
    RigidBody* bodyB;
};
