#pragma once
// Polygon geometry, convex (type 1024) or general (type 4).
#include "phcollide/primitive.h"

class phTriangleStore;

class GeometryPrimitive : public Primitive {
public:
    GeometryPrimitive(RigidBody* body, phTriangleStore* geometry, const Transform& local, f32 mass, u32 typeCode);

    void updateAabb(f32 tolerance) override;
    bool isPointInside(const Vector4& point) override;
    Aabb& getBodyAabb(Aabb& out) override;
    Primitive* clone(RigidBody* newBody) override;

    phTriangleStore* geometry;
};
