#pragma once
// Ray casts: which thing a segment hits first, against the pick list (the
// collision primitives the game wants hit), a set of bodies or the whole
// world.
#include "base/types.h"

struct BlockPool;
struct GameObject;
struct PhysicsBody;
struct PhysicsWorld;
class PickList;
class Primitive;

// Hits farther along a segment than this are not reported.
constexpr f32 PHYSICS_RAY_MAX_DISTANCE = 1000.0f;

// The one pick list; creating it again gives the same list.
PickList* Physics_CreatePickList();
// Gives every primitive back and deletes the list; nothing without one.
void Physics_DestroyPickList();
PickList* Physics_GetPickList();
// Each primitive of the body enters the list once.
void Physics_AddToPickList(PhysicsBody* body);
void Physics_RemoveFromPickList(PhysicsBody* body);

// The nearest pick-list primitive on the segment, with the hit point and
// normal; without a hit null, outNormal (0, 1, 0) and outPoint the segment's
// end. The first argument is not used.
Primitive* Physics_PickRay(u32 unused, const f32 from[3], const f32 to[3], f32 outPoint[3], f32 outNormal[3]);
// The game object whose body the primitive belongs to, or null.
GameObject* Physics_GetPrimitiveObject(const Primitive* primitive);
// The game object of the nearest hit against the whole world (againstWorld),
// else against bodies[0 .. count-1] when given, else against the bodies of
// pool; outPoint gets the hit point and outNormal (when given) its normal.
// Without a hit null, outPoint untouched.
GameObject* Physics_CastRay(PhysicsWorld* world, BlockPool* pool, PhysicsBody* const* bodies, u32 count,
                            const f32 from[3], const f32 to[3], f32 outPoint[3], f32* outNormal, u32 againstWorld);
// No step of the game uses it: the paths' vision rays cast against a list (AnimPath's vision pick); tests check it.
GameObject* Physics_CastRayAgainstPool(PhysicsWorld* world, BlockPool* pool, const f32 from[3], const f32 to[3],
                                       f32 outPoint[3], f32* outNormal);
