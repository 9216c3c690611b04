#pragma once
// A primitive whose shape is answered by a shape callback object.
#include "phcollide/primitive.h"

class ShapeCallback;

class UserPrimitive : public Primitive {
public:
    UserPrimitive(CollisionBody* body, ShapeCallback* callback, const Transform& local, f32 mass);

    // The callback's bounding sphere, widened by half the tolerance.
    void updateAabb(f32 tolerance) override;
    bool isPointInside(const Vector4& point) override;
    Aabb& getBodyAabb(Aabb& out) override;
    Primitive* clone(CollisionBody* newBody) override;

    ShapeCallback* getCallback() const { return m_callback; }

private:
    ShapeCallback* m_callback;
};
