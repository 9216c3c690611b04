#pragma once
// The Hinge object type: a node placed under another object's node in a level
// scene turns that object into a door, gate, flap or wheel. Its Constructor
// hinges the parent object's body to the world through the node's world
// position along its at axis, with optional swing limits and a motor that
// turns the parent at a constant rate.
#include "base/types.h"
#include "engine/objects/vector.h"

struct ConstraintRecord;
struct GameObject;
struct ObjectParams;

struct HingeState {
    ConstraintRecord* constraint;
    GameObject* parent;
    Vector3d motorVelocity;  // radians per second about the hinge axis
    u32 motorOn;
};

// "Hinge_Constructor", "Hinge_Destructor", "Hinge_Update", "Hinge_Collision".
void Hinge_RegisterCallbacks();
// 1 when the object is a hinge (its Constructor is the hinge's).
u32 Hinge_IsHinge(const GameObject* object);

void Hinge_Constructor(GameObject* object, ObjectParams* params);
void Hinge_Destructor(GameObject* object);
void Hinge_Update(GameObject* object, f32 seconds);
void Hinge_Collision(GameObject* object, GameObject* other, u32 side);
