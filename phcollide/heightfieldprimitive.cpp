/*
 * Collides against a terrain surface given by heights over the local x-z plane, filling the box
 * from the local origin to the shape's extent. updateAabb sets the world box, which castRay uses
 * for a quick rejection before it works in local space. The cast compares the ray's ends with the
 * heights there, or samples one height for a nearly vertical ray.
 */
#include "phcollide/heightfieldprimitive.h"

#include <cmath>

#include "phcollide/collisionbody.h"
#include "phcollide/heightfieldshape.h"
#include "phcollide/rayquery.h"

HeightfieldPrimitive::HeightfieldPrimitive(CollisionBody* owner, HeightfieldShape* shape, const Transform& local,
                                           u8 shapeFlag)
    : Primitive(COLLIDABLE_HEIGHTFIELD, owner, local, 0.0f), heightfield(shape), flag(shapeFlag) {}

void HeightfieldPrimitive::updateAabb(f32 tolerance) {
    const f32 h = tolerance * 0.5f;
    updateWorldTransform();
    Aabb box;
    box.min.set(0.0f, 0.0f, 0.0f);
    box.max.set(heightfield->extent.x, heightfield->extent.y, heightfield->extent.z);
    box.transform(worldTransform);
    worldAabb.min.set(box.min.x - h, box.min.y - h, box.min.z - h);
    worldAabb.max.set(box.max.x + h, box.max.y + h, box.max.z + h);
    const Vector4 centre = (worldAabb.min + worldAabb.max) * 0.5f;
    setReferencePoint(centre);
}

// The field is treated as a surface without an inside.
bool HeightfieldPrimitive::isPointInside(const Vector4&) { return false; }

Aabb& HeightfieldPrimitive::getBodyAabb(Aabb& out) {
    const Vector4 t = localTransform.getTranslation();
    out.min.set(t.x, t.y, t.z);
    out.max.set(t.x + heightfield->extent.x, t.y + heightfield->extent.y, t.z + heightfield->extent.z);
    return out;
}

bool HeightfieldPrimitive::castRay(RayQuery& query) {
    const RaySegment& segment = query.segment;
    if (missesWorldAabb(segment)) return false;
    updateWorldTransform();
    Vector4 start, end, direction;
    inverseWorldTransform.transformPoint(start, segment.start);
    inverseWorldTransform.transformPoint(end, segment.end);
    inverseWorldTransform.rotateVector(direction, segment.direction);
    const f32 length = segment.length;

    Vector4 point, normal;
    f32 distance;
    // Rays within about 8 degrees of vertical take the other branch.
    if (std::fabs(direction.y) < 0.99f) {
        const f32 h0 = heightfield->height(start.x, start.z);
        const f32 h1 = heightfield->height(end.x, end.z);
        // Both ends on the same side of the ground count as a miss.
        if ((h0 < start.y) == (h1 < end.y)) return false;
        // Where the ray meets a straight line between the two ground heights. Heights 1 and 2 with
        // a ray falling from 3 to 1 give f = 2 / (1 + 2) = 2/3. The ends lie on different sides,
        // so the divisor is not zero.
        const f32 f = (start.y - h0) / ((h1 - h0) - (end.y - start.y));
        const f32 along = f * length;
        heightfield->heightAndNormal(start.x + along * direction.x, start.z + along * direction.z, point, normal);
        distance = along;
    } else {
        // Sideways drift is ignored: one height under the start serves the whole ray.
        heightfield->heightAndNormal(start.x, start.z, point, normal);
        // Negative when the ground lies behind the start. From 5 down to ground at 2 the distance
        // is 3, a miss for a ray of length 2.
        distance = direction.y > 0.0f ? point.y - start.y : start.y - point.y;
        if (distance < 0.0f || distance > length) return false;
    }
    Vector4 worldNormal;
    worldTransform.rotateVector(worldNormal, normal);
    addRayHit(query, distance, worldNormal);
    return true;
}

Primitive* HeightfieldPrimitive::clone(CollisionBody* newBody) {
    // The copy refers to the same height data.
    HeightfieldPrimitive* copy = phNew<HeightfieldPrimitive>(MEMCLASS_BODY, newBody, heightfield, localTransform, flag);
    copy->copyCloneFields(*this);
    return copy;
}
