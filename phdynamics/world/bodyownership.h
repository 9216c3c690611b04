#pragma once
// The owner side of an object that holds one or two bodies through owner
// links (a joint, a dashpot): its children are the bodies it has, and when
// one of them is destroyed it lets go of both and tells its own owners that
// it can no longer act.
#include "phbase/object/physicsobject.h"

class RigidBody;

namespace BodyOwnership {

// Makes owner an owner of each body (either may be null) not yet linked.
void link(PhysicsObject& owner, RigidBody* a, RigidBody* b);
int childCount(const RigidBody* a, const RigidBody* b);
// Index 0: a, or b when a is null; any other index: b.
PhysicsObject* child(RigidBody* a, RigidBody* b, int index);
// Removes owner's links from both bodies, tells owner's owners that it goes,
// and clears both pointers.
void forget(PhysicsObject& owner, RigidBody*& a, RigidBody*& b);

}  // namespace BodyOwnership
