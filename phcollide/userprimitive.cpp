/*
 * Adapts a shape callback to the primitive interface by moving points and bounds between the
 * callback's local space and the body or world. The callback supplies the bounding sphere, the
 * local box and the inside test, while this class holds no shape data of its own.
 */
#include "phcollide/userprimitive.h"

#include "phcollide/collisionbody.h"
#include "phcollide/shapecallback.h"

UserPrimitive::UserPrimitive(CollisionBody* owner, ShapeCallback* callback, const Transform& local, f32 primitiveMass)
    : Primitive(COLLIDABLE_USER, owner, local, primitiveMass), m_callback(callback) {}

void UserPrimitive::updateAabb(f32 tolerance) {
    f32 centreLocal[4] = {};
    f32 radius = 0.0f;
    m_callback->getBoundingSphere(centreLocal, radius);
    // The world transform must be refreshed before the callback's local centre is carried through
    // it, or the box would follow an old pose.
    updateWorldTransform();
    Vector4 centre;
    worldTransform.transformPoint(centre, Vector4::fromArray(centreLocal));
    const f32 reach = radius + tolerance * 0.5f;
    worldAabb.min.set(centre.x - reach, centre.y - reach, centre.z - reach);
    worldAabb.max.set(centre.x + reach, centre.y + reach, centre.z + reach);
    if (bodyTransform) {
        Transform inverseBody;
        bodyTransform->getInverse(inverseBody);
        // Keeps the sphere's centre in body space as the reference point; without a body transform
        // it stays unchanged.
        inverseBody.transformPoint(referencePoint, centre);
    }
}

bool UserPrimitive::isPointInside(const Vector4& point) {
    Vector4 local;
    inverseLocalTransform.transformPoint(local, point);
    const f32 p[4] = {local.x, local.y, local.z, 0.0f};
    return m_callback->isPointInside(p);
}

Aabb& UserPrimitive::getBodyAabb(Aabb& out) {
    f32 lo[4] = {}, hi[4] = {};
    m_callback->getLocalBox(lo, hi);
    out.min.set(lo[0], lo[1], lo[2]);
    out.max.set(hi[0], hi[1], hi[2]);
    out.transform(localTransform);
    return out;
}

Primitive* UserPrimitive::clone(CollisionBody* newBody) {
    // The copy shares the callback pointer, which this class does not delete, so the callback must
    // outlive both.
    UserPrimitive* copy = phNew<UserPrimitive>(MEMCLASS_BODY, newBody, m_callback, localTransform, mass);
    copy->copyCloneFields(*this);
    return copy;
}
