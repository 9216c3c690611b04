#include "engine/physics/constraint.h"

#include "engine/core/blockpool.h"
#include "engine/physics/physicsworld.h"

// PLACEHOLDER (issue 63): no constraint is made yet; the record goes back to
// the pool.
void Physics_DestroyConstraint(PhysicsWorld* world, ConstraintRecord* record) {
    BlockPool_Free(world->constraints, record);
}
