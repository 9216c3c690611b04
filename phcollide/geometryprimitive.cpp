#include "phcollide/geometryprimitive.h"

// PLACEHOLDER: the bounding-volume handles arrive with the collidable primitives.
GeometryPrimitive::GeometryPrimitive(RigidBody* body, phTriangleStore* geometry, const Transform& local, f32 mass, u32 typeCode) : Primitive(typeCode, body, local, mass), geometry(geometry) {}

// PLACEHOLDER: the bounding sphere or vertex box, then the bounding volumes, arrive with the collidable primitives.
void GeometryPrimitive::updateAabb(f32) {}

// PLACEHOLDER: the geometry's ray-crossing test arrives with the collidable primitives.
bool GeometryPrimitive::isPointInside(const Vector4&) { return false; }

// PLACEHOLDER: the box of the vertices in the body's frame arrives with the collidable primitives.
Aabb& GeometryPrimitive::getBodyAabb(Aabb& out) {
    out.min = referencePoint;
    out.max = referencePoint;
    return out;
}

// PLACEHOLDER: a copy on the new body; acquiring the source's bounding volumes arrives with the collidable primitives.
Primitive* GeometryPrimitive::clone(RigidBody* newBody) {
    GeometryPrimitive* copy = phNew<GeometryPrimitive>(MEMCLASS_BODY, newBody, geometry, localTransform, mass, typeCode);
    copy->copyCloneFields(*this);
    return copy;
}
