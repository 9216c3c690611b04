#include "phcollide/geometryprimitive.h"

// PLACEHOLDER
GeometryPrimitive::GeometryPrimitive(RigidBody* body, phTriangleStore* geometry, const Transform& local, f32 mass, u32 typeCode) : Primitive(typeCode, body, local, mass), geometry(geometry) {}

// PLACEHOLDER
void GeometryPrimitive::updateAabb(f32) {}

// PLACEHOLDER
bool GeometryPrimitive::isPointInside(const Vector4&) { return false; }

// PLACEHOLDER
Aabb& GeometryPrimitive::getBodyAabb(Aabb& out) {
    out.min = referencePoint;
    out.max = referencePoint;
    return out;
}

// PLACEHOLDER
Primitive* GeometryPrimitive::clone(RigidBody* newBody) {
    GeometryPrimitive* copy = phNew<GeometryPrimitive>(MEMCLASS_BODY, newBody, geometry, localTransform, mass, typeCode);
    copy->copyCloneFields(*this);
    return copy;
}
