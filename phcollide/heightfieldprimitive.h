#pragma once
// A height field answered by the engine's shape object.
#include "phcollide/primitive.h"

class ShapeCallback;

class HeightfieldPrimitive : public Primitive {
public:
    HeightfieldPrimitive(RigidBody* body, ShapeCallback* heightfield, const Transform& local, u8 flag);

    void updateAabb(f32 tolerance) override;
    bool isPointInside(const Vector4& point) override;
    Aabb& getBodyAabb(Aabb& out) override;
    Primitive* clone(RigidBody* newBody) override;

    ShapeCallback* heightfield;
    u8 flag;
};
