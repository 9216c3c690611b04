/*
 * Models a half-space, the points whose projection on a normal is below a distance, and gives its
 * boxes, point test and ray hits. The plane stays in the primitive's frame, so points are brought
 * into that frame to be tested. Both box builders start from all of space and pull in one face
 * only where signedAxis finds an exact axis.
 */
#include "phcollide/planeprimitive.h"

#include <cfloat>
#include <cmath>

#include "phcollide/collisionbody.h"
#include "phcollide/rayquery.h"

namespace {

void setWholeSpace(Aabb& box) {
    box.min.set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    box.max.set(FLT_MAX, FLT_MAX, FLT_MAX);
}

// The axis n lies along, exactly: 1 + axis for +axis, -(1 + axis) for -axis,
// 0 for any other direction.
int signedAxis(const Vector4& n) {
    // Compared exactly, since a half-space tilted even slightly reaches without limit along every
    // axis and a bound would cut part of it off.
    for (int axis = 0; axis < 3; ++axis) {
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        if (n[a] != 0.0f || n[b] != 0.0f) continue;
        if (n[axis] == 1.0f) return axis + 1;
        if (n[axis] == -1.0f) return -(axis + 1);
    }
    return 0;
}

}  // namespace

PlanePrimitive::PlanePrimitive(CollisionBody* owner, const f32 n[4], f32 d)
    : Primitive(COLLIDABLE_IMPLICIT, owner, kIdentityTransform, 0.0f), normal(n[0], n[1], n[2], n[3]), distance(d) {
    const f32 len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len != 0.0f) normal.set(n[0] / len, n[1] / len, n[2] / len);
    updateAabb(0.1f);
}

void PlanePrimitive::updateAabb(f32 tolerance) {
    const f32 h = tolerance * 0.5f;
    updateWorldTransform();
    Vector4 n;
    worldTransform.rotateVector(n, normal);
    const Vector4 origin = inverseWorldTransform.getTranslation();
    // The plane's point nearest the world origin: origin is the world origin seen in the
    // primitive's frame, so the bracket is the plane's offset along n in world space.
    const Vector4 q = n * (distance - dot(normal, origin));
    setWholeSpace(worldAabb);
    const int axis = signedAxis(n);
    if (axis > 0) worldAabb.max[axis - 1] = q[axis - 1] + h;
    else if (axis < 0) worldAabb.min[-axis - 1] = q[-axis - 1] - h;
}

bool PlanePrimitive::isPointInside(const Vector4& point) {
    Vector4 p;
    inverseLocalTransform.transformPoint(p, point);
    return dot(normal, p) < distance;
}

Aabb& PlanePrimitive::getBodyAabb(Aabb& out) {
    const f32 margin = distance + 0.05f;
    setWholeSpace(out);
    const int axis = signedAxis(normal);
    // With normal -x and distance 2 the inside is x > -2, so min.x becomes -2.05.
    if (axis > 0) out.max[axis - 1] = margin;
    else if (axis < 0) out.min[-axis - 1] = -margin;
    return out;
}

bool PlanePrimitive::castRay(RayQuery& query) {
    updateWorldTransform();
    Vector4 start, end;
    inverseWorldTransform.transformPoint(start, query.segment.start);
    inverseWorldTransform.transformPoint(end, query.segment.end);
    const f32 d0 = dot(normal, start) - distance;
    const f32 d1 = dot(normal, end) - distance;
    // Past this test d0 equals d1 only when both are zero, where the division below would be 0 /
    // 0. With d0 = 3, d1 = -1 and length 8 the hit lies at 6.
    if ((d0 > 0.0f && d1 > 0.0f) || (d0 < 0.0f && d1 < 0.0f)) return false;
    // A segment lying in the plane touches it at its start.
    const f32 hitDistance = d0 == d1 ? 0.0f : query.segment.length * d0 / (d0 - d1);
    Vector4 worldNormal = normal;
    worldTransform.rotateVectorInPlace(worldNormal);
    addRayHit(query, hitDistance, worldNormal);
    return true;
}

Primitive* PlanePrimitive::clone(CollisionBody* newBody) {
    const f32 n[4] = {normal.x, normal.y, normal.z, normal.w};
    PlanePrimitive* copy = phNew<PlanePrimitive>(MEMCLASS_BODY, newBody, n, distance);
    copy->copyCloneFields(*this);
    return copy;
}
