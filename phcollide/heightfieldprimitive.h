#pragma once
// A heightfield answered by the engine's shape object.
#include "phcollide/primitive.h"

class HeightfieldShape;

class HeightfieldPrimitive : public Primitive {
public:
    HeightfieldPrimitive(CollisionBody* body, HeightfieldShape* heightfield, const Transform& local, u8 flag);

    // One hit where the segment crosses the surface.
    bool castRay(RayQuery& query) override;
    // The extent box in world space.
    void updateAabb(f32 tolerance) override;
    bool isPointInside(const Vector4& point) override;
    Aabb& getBodyAabb(Aabb& out) override;
    Primitive* clone(CollisionBody* newBody) override;

    HeightfieldShape* heightfield;
    u8 flag;
};
