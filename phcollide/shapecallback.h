#pragma once
// A shape the library does not know, answered by its owner (the engine).
#include <vector>

#include "base/types.h"
#include "phbase/object/physicsobject.h"
#include "phcollide/contactpoint.h"

class Primitive;

class ShapeCallback : public PhysicsObject {
public:
    // No step of the game uses this; tests do.
    virtual void* getShapeData() = 0;
    // The shape's box in its own coordinates.
    virtual void getLocalBox(f32 minOut[4], f32 maxOut[4]) = 0;
    virtual void getBoundingSphere(f32 centreOut[4], f32& radiusOut) = 0;
    // point is in the shape's coordinates.
    virtual bool isPointInside(const f32 point[4]) = 0;
    // Collides the user-defined collidable self with other: penetratingOut
    // when they overlap, touchingOut with the contacts (world, normal from
    // other towards self) appended to contactsOut. A shape that answers
    // neither collides with nothing, which is what this default does.
    virtual void collide(Primitive* self, Primitive* other, bool& penetratingOut, bool& touchingOut,
                         std::vector<ContactPoint>& contactsOut);
};
