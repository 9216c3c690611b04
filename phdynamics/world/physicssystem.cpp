#include "phdynamics/world/physicssystem.h"

// PLACEHOLDER: the current state buffer's time is set too once the state
// buffers exist.
void PhysicsSystem::setTime(SplitReal time) { m_lastTime = time; }

// PLACEHOLDER: flips to the other state buffer and reloads it into the bodies.
void PhysicsSystem::rollBack() {}

// PLACEHOLDER: gravity, then every action of the priority list.
void PhysicsSystem::applyActions(SplitReal) {}

// PLACEHOLDER: the size of the body list.
i32 PhysicsSystem::getRigidBodyCount() const { return 0; }

// PLACEHOLDER: the number of bodies whose active flag is set.
i32 PhysicsSystem::getActiveBodyCount() const { return 0; }
