#pragma once
// Body placement: a body put at a new pose only if it fits there, shoving
// the movable bodies it touches out of the way.
#include "base/types.h"

struct PhysicsBody;
struct PhysicsWorld;

enum : u32 {
    PLACE_PENETRATES = 0,  // overlaps another body at that pose
    PLACE_TOUCHES = 1,     // placed, touching (and pushing) other bodies
    PLACE_CLEAR = 2,       // placed, touching nothing
};

// The rotation has the axes (up x at, up, at).
void Physics_SetTransform(PhysicsBody* body, const f32 position[3], const f32 up[3], const f32 at[3]);
// Moves and activates the body, then asks the detector about it alone. An
// overlap sends a penetration event per pair and refuses the place (the body
// stays there); each contact pushes a movable other body by strength along
// the contact normal and sends a contact event.
u32 Physics_TryPlaceBody(PhysicsWorld* world, PhysicsBody* body, const f32 position[3], const f32 up[3],
                         const f32 at[3], f32 strength);
