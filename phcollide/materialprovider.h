#pragma once
// Friction and restitution of a collidable that vary over its surface.
#include "base/types.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsroot.h"

class Primitive;

class MaterialProvider : public PhysicsRoot {
public:
    // The material at a contact position (world) on the collidable's feature
    // (-1 when none). An out value left at -1.0 keeps the body's value.
    virtual void getMaterial(Primitive* collidable, const Vector4& position, i32 feature, f32& frictionOut,
                             f32& restitutionOut) = 0;
};
