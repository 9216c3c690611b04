#pragma once
// A sphere centred on the primitive's origin.
#include "phcollide/primitive.h"

class SpherePrimitive : public Primitive {
public:
    SpherePrimitive(RigidBody* body, f32 radius, const Transform& local, f32 mass);

    void updateAabb(f32 tolerance) override;
    bool isPointInside(const Vector4& point) override;
    Aabb& getBodyAabb(Aabb& out) override;
    Primitive* clone(RigidBody* newBody) override;

    f32 radius;
};
