// Agents of the pairs with a sphere side.
#include <cmath>

#include "phcollide/collisionagents.h"
#include "phcollide/sphereprimitive.h"

namespace CollisionAgents {

void sphereSphere(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out) {
    SpherePrimitive* sa = static_cast<SpherePrimitive*>(a);
    SpherePrimitive* sb = static_cast<SpherePrimitive*>(b);
    sa->updateWorldTransform();
    sb->updateWorldTransform();
    const Vector4 ca = sa->worldTransform.getTranslation();
    const Vector4 cb = sb->worldTransform.getTranslation();
    const Vector4 v = ca - cb;
    f32 len = length(v);
    Vector4 n = v;
    if (len != 0.0f && !std::isnan(len))
        n = v * (1.0f / len);
    else
        len = 0.0f;
    ContactPoint point;
    point.distance = len - (sa->radius + sb->radius);
    point.normal = n;
    point.position = cb + n * (sb->radius + 0.5f * point.distance);
    point.valid = 1;
    applyContactRule(detector, a, b, point, out);
}

}  // namespace CollisionAgents
