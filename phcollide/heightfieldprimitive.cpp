#include "phcollide/heightfieldprimitive.h"

// PLACEHOLDER: the height field's extent and height queries arrive with the collidable primitives.
HeightfieldPrimitive::HeightfieldPrimitive(RigidBody* body, ShapeCallback* heightfield, const Transform& local, u8 flag) : Primitive(COLLIDABLE_HEIGHTFIELD, body, local, 0.0f), heightfield(heightfield), flag(flag) {}

// PLACEHOLDER: the transformed extent box arrives with the collidable primitives.
void HeightfieldPrimitive::updateAabb(f32) {}

// PLACEHOLDER: a height field contains no point; the collidable primitives settle it.
bool HeightfieldPrimitive::isPointInside(const Vector4&) { return false; }

// PLACEHOLDER: the extent box in the body's frame arrives with the collidable primitives.
Aabb& HeightfieldPrimitive::getBodyAabb(Aabb& out) {
    out.min = referencePoint;
    out.max = referencePoint;
    return out;
}

// PLACEHOLDER: a copy on the new body with the same shape object; the collidable primitives complete it.
Primitive* HeightfieldPrimitive::clone(RigidBody* newBody) {
    HeightfieldPrimitive* copy = phNew<HeightfieldPrimitive>(MEMCLASS_BODY, newBody, heightfield, localTransform, flag);
    copy->copyCloneFields(*this);
    return copy;
}
