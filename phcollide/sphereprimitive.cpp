/*
 * Answers ray, containment, bounds, mass and support queries from a radius and the centre held in
 * the transforms. World-space queries refresh the world transform before reading it; body-space
 * ones use the local transform alone. The ray test runs in the sphere's frame, where the centre is
 * the origin.
 */
#include "phcollide/sphereprimitive.h"

#include <cmath>

#include "phcollide/collisionbody.h"
#include "phcollide/rayquery.h"

SpherePrimitive::SpherePrimitive(CollisionBody* owner, f32 r, const Transform& local, f32 sphereMass)
    : Primitive(COLLIDABLE_CXIMPLICIT, owner, local, sphereMass), radius(r) {
    // This box ignores the transform; updateAabb has to run before it bounds the sphere in the
    // world.
    worldAabb.min.set(-r, -r, -r);
    worldAabb.max.set(r, r, r);
}

void SpherePrimitive::updateAabb(f32 tolerance) {
    updateWorldTransform();
    const Vector4 centre = worldTransform.getTranslation();
    // Half the tolerance per side, so two boxes grown this way meet once their gap is within the
    // tolerance.
    const f32 reach = radius + tolerance * 0.5f;
    worldAabb.min.set(centre.x - reach, centre.y - reach, centre.z - reach);
    worldAabb.max.set(centre.x + reach, centre.y + reach, centre.z + reach);
    setReferencePoint(centre);
}

bool SpherePrimitive::isPointInside(const Vector4& point) {
    Vector4 p;
    // The point comes in the body's frame. The strict compare below leaves a surface point
    // outside.
    inverseLocalTransform.transformPoint(p, point);
    return lengthSquared(p) < radius * radius;
}

Aabb& SpherePrimitive::getBodyAabb(Aabb& out) {
    const Vector4 c = localTransform.getTranslation();
    out.min.set(c.x - radius, c.y - radius, c.z - radius);
    out.max.set(c.x + radius, c.y + radius, c.z + radius);
    return out;
}

bool SpherePrimitive::castRay(RayQuery& query) {
    const RaySegment& segment = query.segment;
    if (missesWorldAabb(segment)) return false;
    updateWorldTransform();
    Vector4 start, direction;
    inverseWorldTransform.transformPoint(start, segment.start);
    inverseWorldTransform.rotateVector(direction, segment.direction);
    // Everything is measured from the ray's closest approach to the centre:
    // from a far start, |start|^2 - b^2 would lose the sphere in rounding.
    const f32 b = dot(-start, direction);
    // Needs a unit direction. With radius 1, start (-3, 0, 0) and direction +x, b is 3, closest is
    // the origin and root is 1: hits at 2 and 4.
    const Vector4 closest = start + direction * b;
    const f32 disc = radius * radius - lengthSquared(closest);
    if (disc < 0.0f) return false;
    const f32 root = std::sqrt(disc);

    bool result = false;
    auto report = [&](f32 offset) {
        Vector4 normal;
        worldTransform.rotateVector(normal, closest + direction * offset);
        const f32 len = length(normal);
        if (len != 0.0f) normal *= 1.0f / len;
        addRayHit(query, b + offset, normal);
        result = true;
    };
    const f32 t1 = b - root;
    if (t1 >= 0.0f && t1 <= segment.length) report(-root);
    const f32 t2 = b + root;
    // From a start inside, t1 is negative and only the exit is reported.
    if (t2 < 0.0f) return result;
    if (t2 <= segment.length) report(root);
    return result;
}

bool SpherePrimitive::computeMassProperties() {
    const f32 pi = 3.1415927f;
    volume = pi * radius * radius * radius * 4.0f / 3.0f;
    centreOfMass.setZero();
    // Per unit of mass: this reduces to 0.4 times the squared radius, so radius 2 gives 1.6.
    const f32 diagonal = volume != 0.0f ? 2.0f * radius * radius * pi * radius * radius * radius * 0.26666668f / volume
                                        : 0.0f;
    inertia.setDiagonal(diagonal, diagonal, diagonal);
    return true;
}

Vector4& SpherePrimitive::getSupportPoint(Vector4& out, const Vector4& direction) {
    updateWorldTransform();
    const Vector4 centre = worldTransform.getTranslation();
    const f32 len = length(direction);
    if (len == 0.0f) out.set(centre.x, centre.y, centre.z);
    else {
        // Dividing by len lets direction have any nonzero length.
        const Vector4 p = centre + direction * (radius / len);
        out.set(p.x, p.y, p.z);
    }
    return out;
}

Primitive* SpherePrimitive::clone(CollisionBody* newBody) {
    SpherePrimitive* copy = phNew<SpherePrimitive>(MEMCLASS_BODY, newBody, radius, localTransform, mass);
    copy->copyCloneFields(*this);
    return copy;
}
