#pragma once
// A half-space.
#include "phcollide/primitive.h"

class PlanePrimitive : public Primitive {
public:
    PlanePrimitive(RigidBody* body, const f32 normal[4], f32 distance);

    void updateAabb(f32 tolerance) override;
    bool isPointInside(const Vector4& point) override;
    Aabb& getBodyAabb(Aabb& out) override;
    Primitive* clone(RigidBody* newBody) override;

    // The inside is normal . p < distance, in the primitive's frame.
    Vector4 normal;
    f32 distance;
};
