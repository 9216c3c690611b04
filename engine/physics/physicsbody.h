#pragma once
// Physics bodies: a library rigid body and the frame node that shows it, and
// the thin calls through which the game reads and changes a body.
#include "base/types.h"

struct FrameNode;
struct GameObject;
struct PhysicsWorld;
class RigidBody;
class phTriangleStore;

enum : u32 {
    PHYSICS_BODY_KEEP_ROTATION = 1,  // the step does not copy the rotation to the frame
    PHYSICS_BODY_KEEP_POSITION = 2,  // nor the position
};

struct PhysicsBody {
    RigidBody* rigidBody;
    FrameNode* frame;            // set by the owner; null: nothing shows the body
    phTriangleStore* geometry;   // the first part's geometry of a model body
    u32 flags;
};

// A body of one sphere (restitution 0.5, friction 1.0); null when the body
// pool is full or the physics library refuses the radius or the mass.
PhysicsBody* Physics_CreateSphereBody(PhysicsWorld* world, f32 radius, f32 mass);
// A body whose rigid body is a copy of the source's; null when the pool is
// full.
PhysicsBody* Physics_CloneBody(PhysicsWorld* world, PhysicsBody* source);
// Unlinks the frame, takes the body out of the simulated-body list and the
// simulation, and deletes it.
void Physics_DestroyBody(PhysicsWorld* world, PhysicsBody* body);

void Physics_SetRestitution(PhysicsBody* body, f32 restitution);
f32 Physics_GetRestitution(const PhysicsBody* body);
void Physics_SetFriction(PhysicsBody* body, f32 friction);
f32 Physics_GetFriction(const PhysicsBody* body);
f32 Physics_GetMass(const PhysicsBody* body);
// A mass that is negative or not finite is refused and changes nothing.
void Physics_SetMass(PhysicsBody* body, f32 mass);
// Why the physics library would refuse a body of the mass, or a sphere of
// the radius and mass; null when it would not.
const char* Physics_MassFault(f32 mass);
const char* Physics_SphereFault(f32 radius, f32 mass);
// The owning game object, found again from a hit primitive.
void Physics_SetUserData(PhysicsBody* body, GameObject* owner);

// Adds to the force accumulator; returns the accumulator (x, y, z).
f32* Physics_AddForce(PhysicsBody* body, const f32 force[3]);
void Physics_ApplyImpulse(PhysicsBody* body, const f32 impulse[3]);
void Physics_ApplyImpulseAtPoint(PhysicsBody* body, const f32 impulse[3], const f32 point[3]);
void Physics_GetLinearVelocity(const PhysicsBody* body, f32 out[3]);
// A velocity that is not finite or beyond the library's bounds is refused
// and changes nothing.
void Physics_SetLinearVelocity(PhysicsBody* body, const f32 velocity[3]);
void Physics_GetAngularVelocity(const PhysicsBody* body, f32 out[3]);
void Physics_SetAngularVelocity(PhysicsBody* body, const f32 velocity[3]);  // refused the same way
f32 Physics_GetSpeed(const PhysicsBody* body);
void Physics_ZeroVelocities(PhysicsBody* body, u32 unused);
// Both velocities times (1 - factor).
// No step of the game damps a body; kept with the body calls, tests check it.
void Physics_DampVelocities(PhysicsBody* body, f32 factor);
// Cuts the speed to at most speed, keeping the direction.
void Physics_LimitSpeed(PhysicsBody* body, f32 speed);
// Each velocity component i times (1 - t x factors[i]).
void Physics_ReduceVelocity(PhysicsBody* body, const f32 factors[3], f32 t);

void Physics_SetPinned(PhysicsBody* body, bool pinned);
// Nothing for a fixed body.
void Physics_SetActive(PhysicsBody* body, bool active);
u32 Physics_IsActive(const PhysicsBody* body);
u32 Physics_IsPinned(const PhysicsBody* body);
// Neither fixed nor pinned.
u32 Physics_IsMovable(const PhysicsBody* body);
void Physics_SetPhantom(PhysicsBody* body, bool phantom);
void Physics_SetCollisionGroup(PhysicsBody* body, u32 group);

// The reference point's position; the rotation is kept.
void Physics_SetPosition(PhysicsBody* body, const f32 position[3]);
// The rotation whose axes are (up x at, up, at); the position is kept.
void Physics_SetOrientation(PhysicsBody* body, const f32 up[3], const f32 at[3]);
f32* Physics_GetPosition(const PhysicsBody* body, f32 out[3]);
// Either out may be null.
void Physics_GetOrientationAxes(const PhysicsBody* body, f32 outAt[3], f32 outUp[3]);
// The body can no longer turn about its own axis 0, 1 or 2.
void Physics_LimitSpin(PhysicsBody* body, u32 axis);
void Physics_SetCentreOfMassOffset(PhysicsBody* body, f32 x, f32 y, f32 z);
