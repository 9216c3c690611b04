#pragma once
// A solid box primitive for the body tests: its own mass properties and box.
#include "phcollide/primitive.h"
#include "phdynamics/world/rigidbody.h"

class BoxPrimitive : public Primitive {
public:
    BoxPrimitive(CollisionBody* owner, const Vector4& halfExtents, const Transform& local, f32 boxMass)
        : Primitive(COLLIDABLE_USER, owner, local, boxMass), half(halfExtents) {}

    void updateAabb(f32) override {}
    bool isPointInside(const Vector4&) override { return false; }
    Aabb& getBodyAabb(Aabb& out) override {
        out.min = -half;
        out.max = half;
        out.transform(localTransform);
        return out;
    }
    Primitive* clone(CollisionBody* newBody) override {
        BoxPrimitive* copy = phNew<BoxPrimitive>(MEMCLASS_BODY, newBody, half, localTransform, mass);
        copy->copyCloneFields(*this);
        return copy;
    }
    bool computeMassProperties() override {
        const f32 x = 2 * half.x, y = 2 * half.y, z = 2 * half.z;
        volume = x * y * z;
        centreOfMass.setZero();
        inertia.setDiagonal((y * y + z * z) / 12.0f, (x * x + z * z) / 12.0f, (x * x + y * y) / 12.0f);
        return true;
    }

    Vector4 half;
};

// Adds a box to a body's primitives without updating its mass properties.
inline BoxPrimitive* addBox(RigidBody& body, const Vector4& half, f32 mass,
                            const Transform& local = kIdentityTransform) {
    BoxPrimitive* box = phNew<BoxPrimitive>(MEMCLASS_BODY, &body, half, local, mass);
    body.primitives.pushBack(box);
    box->attachToBody(&body);
    return box;
}

// Attaches a box the way the body's factory attaches primitives.
inline BoxPrimitive* attachBox(RigidBody& body, const Vector4& half, f32 mass,
                               const Transform& local = kIdentityTransform) {
    BoxPrimitive* box = addBox(body, half, mass, local);
    body.updateMassProperties();
    return box;
}
