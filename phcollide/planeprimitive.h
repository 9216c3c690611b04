#pragma once
// A half-space.
#include "phcollide/primitive.h"

class PlanePrimitive : public Primitive {
public:
    // The normal's x, y, z are normalised (unless of length 0), w is kept;
    // the world box is made with tolerance 0.1.
    PlanePrimitive(CollisionBody* body, const f32 normal[4], f32 distance);

    bool castRay(RayQuery& query) override;
    // The whole space, bounded on one side when the world normal lies
    // exactly along an axis.
    void updateAabb(f32 tolerance) override;
    bool isPointInside(const Vector4& point) override;
    Aabb& getBodyAabb(Aabb& out) override;
    Primitive* clone(CollisionBody* newBody) override;

    // The inside is normal . p < distance, in the primitive's frame.
    Vector4 normal;
    f32 distance;
};
