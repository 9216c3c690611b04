#include "phcollide/heightfieldprimitive.h"

// PLACEHOLDER
HeightfieldPrimitive::HeightfieldPrimitive(RigidBody* body, ShapeCallback* heightfield, const Transform& local, u8 flag) : Primitive(COLLIDABLE_HEIGHTFIELD, body, local, 0.0f), heightfield(heightfield), flag(flag) {}

// PLACEHOLDER
void HeightfieldPrimitive::updateAabb(f32) {}

// PLACEHOLDER
bool HeightfieldPrimitive::isPointInside(const Vector4&) { return false; }

// PLACEHOLDER
Aabb& HeightfieldPrimitive::getBodyAabb(Aabb& out) {
    out.min = referencePoint;
    out.max = referencePoint;
    return out;
}

// PLACEHOLDER
Primitive* HeightfieldPrimitive::clone(RigidBody* newBody) {
    HeightfieldPrimitive* copy = phNew<HeightfieldPrimitive>(MEMCLASS_BODY, newBody, heightfield, localTransform, flag);
    copy->copyCloneFields(*this);
    return copy;
}
