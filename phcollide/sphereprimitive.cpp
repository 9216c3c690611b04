#include "phcollide/sphereprimitive.h"

// PLACEHOLDER
SpherePrimitive::SpherePrimitive(RigidBody* body, f32 radius, const Transform& local, f32 mass) : Primitive(COLLIDABLE_CXIMPLICIT, body, local, mass), radius(radius) {}

// PLACEHOLDER
void SpherePrimitive::updateAabb(f32) {}

// PLACEHOLDER
bool SpherePrimitive::isPointInside(const Vector4&) { return false; }

// PLACEHOLDER
Aabb& SpherePrimitive::getBodyAabb(Aabb& out) {
    out.min = referencePoint;
    out.max = referencePoint;
    return out;
}

// PLACEHOLDER
Primitive* SpherePrimitive::clone(RigidBody* newBody) {
    SpherePrimitive* copy = phNew<SpherePrimitive>(MEMCLASS_BODY, newBody, radius, localTransform, mass);
    copy->copyCloneFields(*this);
    return copy;
}
