#include "phcollide/planeprimitive.h"

// PLACEHOLDER: the normal is normalised and the first box made with the collidable primitives.
PlanePrimitive::PlanePrimitive(RigidBody* body, const f32 normal[4], f32 distance) : Primitive(COLLIDABLE_IMPLICIT, body, kIdentityTransform, 0.0f), normal(Vector4(normal[0], normal[1], normal[2], normal[3])), distance(distance) {}

// PLACEHOLDER: the half-space box arrives with the collidable primitives.
void PlanePrimitive::updateAabb(f32) {}

// PLACEHOLDER: the half-space test arrives with the collidable primitives.
bool PlanePrimitive::isPointInside(const Vector4&) { return false; }

// PLACEHOLDER: the half-space box in the body's frame arrives with the collidable primitives.
Aabb& PlanePrimitive::getBodyAabb(Aabb& out) {
    out.min = referencePoint;
    out.max = referencePoint;
    return out;
}

// PLACEHOLDER: a copy of the plane on the new body; the collidable primitives complete it.
Primitive* PlanePrimitive::clone(RigidBody* newBody) {
    const f32 n[4] = {normal.x, normal.y, normal.z, normal.w};
    PlanePrimitive* copy = phNew<PlanePrimitive>(MEMCLASS_BODY, newBody, n, distance);
    copy->copyCloneFields(*this);
    return copy;
}
