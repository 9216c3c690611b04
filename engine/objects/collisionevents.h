#pragma once
// Collision events: the physics world's contact and phantom events turned
// into calls of the two game objects' Collision callbacks, and the questions
// a Collision callback may ask about the event being dispatched.
#include "base/types.h"
#include "engine/objects/vector.h"

struct GameObject;

enum CollisionKind : u32 {
    COLLISION_NONE = 0,
    COLLISION_CONTACT = 1,
    COLLISION_PHANTOM = 2,      // a phantom began or stopped overlapping
    COLLISION_PENETRATION = 3,  // found by Object_DispatchPenetrations
};

// Registers the handlers with the dispatcher of the object world's subspace
// (once per world).
void Object_InstallCollisionListeners();
CollisionKind Object_GetCollisionKind();
// The last phantom event's word: 0 the overlap began, 1 it ended.
u32 Object_GetCollisionSubKind();
// Point and normal of the contact being dispatched; zero outside one.
void Object_GetCollisionPoint(Vector3d* out);
void Object_GetCollisionNormal(Vector3d* out);
// |(vB - vA) . n| at the contact point; 0 outside a contact.
f32 Object_GetImpactSpeed();
// Calls the Collision callbacks of every pair that now penetrates the
// object's body.
void Object_DispatchPenetrations(GameObject* object);
