#pragma once
// The per-frame step of a physics world and the list of bodies whose pose it
// copies to their frame nodes.
#include "base/types.h"

struct PhysicsBody;
struct PhysicsWorld;

// A longer substep than this is never taken.
constexpr f32 PHYSICS_SUBSTEPS_PER_SECOND = 50.0f;
// Frame times above this are cut to it.
constexpr f32 PHYSICS_MAX_FRAME = 0.1f;

// Advances the world by the frame time (at most 0.1 s) in substeps of at most
// 1/50 s, then copies the simulated bodies' poses to their frame nodes. A
// frame time that is not a positive number steps nothing.
void Physics_StepWorld(PhysicsWorld* world, f32 frameSeconds);

// Puts the body into the simulated-body list and the simulation at the
// position, turned to face at with up when both are given, with zero
// velocities; 1 when it is in. 0 when the simulated-body list is full: the
// body is then only placed and stays out of the simulation, since a body
// simulated without its entry would move while its frame node stayed behind.
// 0 also when the physics library refuses the pose (not finite, or axes that
// give no rotation): the body is left where it was, out of the simulation,
// and refused (when given) names the fault.
u32 Physics_AddBody(PhysicsWorld* world, PhysicsBody* body, const f32 position[3], const f32* at, const f32* up,
                    const char** refused = nullptr);
// Takes the body out of the simulated-body list and the simulation; it lives
// on.
void Physics_RemoveBody(PhysicsWorld* world, PhysicsBody* body);
// on: the body's entry in the simulated-body list, added when missing (null
// when the list is full); off: the entry is removed and null returned.
PhysicsBody** Physics_SetBodySimulated(PhysicsWorld* world, PhysicsBody* body, bool on);
// Copies the body's pose to its frame node.
void Physics_CopyPose(PhysicsBody* body);
