#pragma once
// A sphere centred on the primitive's origin.
#include "phcollide/primitive.h"

class SpherePrimitive : public Primitive {
public:
    SpherePrimitive(CollisionBody* body, f32 radius, const Transform& local, f32 mass);

    // Reports the entry and the exit point that lie on the segment.
    bool castRay(RayQuery& query) override;
    void updateAabb(f32 tolerance) override;
    bool isPointInside(const Vector4& point) override;
    Aabb& getBodyAabb(Aabb& out) override;
    Primitive* clone(CollisionBody* newBody) override;
    // A solid sphere; radius 0 is a point mass.
    bool computeMassProperties() override;
    // The world point farthest along direction; the world centre for a zero
    // direction.
    virtual Vector4& getSupportPoint(Vector4& out, const Vector4& direction);

    f32 radius;
};
