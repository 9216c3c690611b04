#pragma once
// Constraints between bodies: joints and actions kept in the world's
// constraint pool. One record with a kind number stands for any of the
// library's joints and dashpot actions, so that object code can make, tune
// and remove them without knowing the library classes.
#include "base/types.h"

class PhysicsObject;
struct PhysicsBody;
struct PhysicsWorld;

// Constraint kinds. Joints are solved by the world's constraint solver;
// actions are run by a system.
enum ConstraintKind : u32 {
    CONSTRAINT_HINGE = 0,         // joint: a hinge (body B null: to the world)
    CONSTRAINT_DASHPOT = 1,       // action: the two bodies' origins pulled together
    CONSTRAINT_PIVOT = 2,         // joint: a shared pivot (body B null: to the world)
    CONSTRAINT_FRAME = 3,         // joint
    CONSTRAINT_DUAL_LIMIT = 4,    // joint
    CONSTRAINT_PIVOT_LENGTH = 5,  // joint
    CONSTRAINT_SUSPENSION = 6,    // action
    CONSTRAINT_ORIENTATION = 7,   // action: body A held at its rotation when made
    CONSTRAINT_KIND_COUNT = 8,
};

struct ConstraintRecord {
    u32 systemIndex;  // the system an action was added to
    u32 kind;
    PhysicsObject* object;  // the library joint or action
};

// Builds a constraint of the kind between the two bodies (b may be null) and
// hands it to the world's scene; null for an unknown kind or a full pool.
ConstraintRecord* Physics_CreateConstraint(PhysicsWorld* world, PhysicsBody* a, PhysicsBody* b, u32 kind);
// Puts the constraint into the simulation: a joint into the solver, an action
// into the system.
void Physics_AddConstraint(PhysicsWorld* world, ConstraintRecord* record, u32 systemIndex);
// Takes it out of the simulation; it can be added again.
void Physics_RemoveConstraint(PhysicsWorld* world, ConstraintRecord* record);
// Deletes the library object (a dashpot of kind 1 stays with the scene until
// the world goes) and frees the record.
void Physics_DeleteConstraint(PhysicsWorld* world, ConstraintRecord* record);
// Takes the constraint out of the world, deletes it and frees the record.
void Physics_DestroyConstraint(PhysicsWorld* world, ConstraintRecord* record);

// Joints: the stiffness; actions: the spring.
void Physics_SetConstraintStrength(ConstraintRecord* record, f32 value);
// Joints only.
void Physics_SetConstraintDamping(ConstraintRecord* record, f32 value);
// Hinges only: the hinge through the world point along the world axis.
void Physics_SetHingePivotAndAxis(ConstraintRecord* record, const f32 pivot[3], const f32 axis[3]);
// Pivot joints only: both bodies pinned at the world point.
// No step of the game moves a pivot; kept with the joint setters, tests check it.
void Physics_SetPivot(ConstraintRecord* record, const f32 pivot[3]);
// Hinges only: the swing kept within [lower, upper] radians.
void Physics_SetHingeLimits(ConstraintRecord* record, f32 lower, f32 upper);
// Hinges only: a drive holding the hinge with at most value of impulse per
// second; 0 (or NaN) switches it off.
void Physics_SetHingeMotor(ConstraintRecord* record, f32 value);
