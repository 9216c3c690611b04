#include "phcollide/sphereprimitive.h"

// PLACEHOLDER: the sphere's starting box (its radius about the origin) arrives with the collidable primitives.
SpherePrimitive::SpherePrimitive(RigidBody* body, f32 radius, const Transform& local, f32 mass) : Primitive(COLLIDABLE_CXIMPLICIT, body, local, mass), radius(radius) {}

// PLACEHOLDER: the world box (centre plus radius and half the tolerance) arrives with the collidable primitives.
void SpherePrimitive::updateAabb(f32) {}

// PLACEHOLDER: the point-in-sphere test arrives with the collidable primitives.
bool SpherePrimitive::isPointInside(const Vector4&) { return false; }

// PLACEHOLDER: the box in the body's frame arrives with the collidable primitives.
Aabb& SpherePrimitive::getBodyAabb(Aabb& out) {
    out.min = referencePoint;
    out.max = referencePoint;
    return out;
}

// PLACEHOLDER: a copy of the sphere on the new body; the collidable primitives complete it.
Primitive* SpherePrimitive::clone(RigidBody* newBody) {
    SpherePrimitive* copy = phNew<SpherePrimitive>(MEMCLASS_BODY, newBody, radius, localTransform, mass);
    copy->copyCloneFields(*this);
    return copy;
}
