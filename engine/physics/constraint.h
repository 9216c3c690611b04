#pragma once
// Constraints between bodies: joints and actions kept in the world's
// constraint pool.
#include "base/types.h"

class PhysicsObject;
struct PhysicsWorld;

struct ConstraintRecord {
    u32 systemIndex;  // the system an action was added to
    u32 kind;
    PhysicsObject* object;  // the library joint or action
};

// Takes the constraint out of the world, deletes it and frees the record.
void Physics_DestroyConstraint(PhysicsWorld* world, ConstraintRecord* record);
