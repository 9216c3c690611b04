// Agents of the pairs with a sphere side.
#include <cmath>
#include <vector>

#include "phcollide/collisionagents.h"
#include "phcollide/contactcore.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/heightfieldprimitive.h"
#include "phcollide/obb.h"
#include "phcollide/planeprimitive.h"
#include "phcollide/sphereprimitive.h"

namespace {

// Whether centre lies farther than reach from the convex geometry's
// oriented box, which holds the whole geometry: the distance to the
// geometry is farther still. A thousandth of reach covers the rounding.
bool fartherThanFromBox(const Vector4& centre, f32 reach, GeometryPrimitive& geometry) {
    // Without an oriented box nothing can be ruled out, so the caller goes on to measure.
    if (!geometry.obb) return false;
    geometry.updateWorldTransform();
    Vector4 local;
    // In the box's own frame each axis can be compared with its half extent separately.
    geometry.getWorldToObb().transformPoint(local, centre);
    const f32 offset[3] = {local.x, local.y, local.z};
    const f32 half[3] = {geometry.obb->halfExtents.x, geometry.obb->halfExtents.y, geometry.obb->halfExtents.z};
    f32 outsideSquared = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const f32 outside = std::fabs(offset[k]) - half[k];
        // Only axes on which the centre lies outside add to the distance. Half extents (1, 2, 3)
        // and a local centre (4, -6, 1) give 9 + 16 = 25, a distance of 5: reach 4.9 is ruled out,
        // reach 5 is not, because of the margin. A centre that is not a number adds nothing and is
        // left to the full measurement.
        if (outside > 0.0f) outsideSquared += outside * outside;
    }
    const f32 farther = reach * 1.001f;
    return outsideSquared > farther * farther;
}

}  // namespace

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
    // Coincident centres skip this division and keep the zero vector as normal; the distance is
    // then minus the sum of the radii.
    if (len != 0.0f && !std::isnan(len))
        n = v * (1.0f / len);
    else
        len = 0.0f;
    ContactPoint point;
    point.distance = len - (sa->radius + sb->radius);
    point.normal = n;
    // Halfway between the two surfaces along the normal, which points from b to a. With radii 1
    // (a) and 2 (b) and centres 4 apart, the distance is 1 and the point lies 2.5 from b's centre,
    // between the surfaces at 2 and 3.
    point.position = cb + n * (sb->radius + 0.5f * point.distance);
    point.valid = 1;
    applyContactRule(detector, a, b, point, point.distance, out);
}

void spherePlane(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out) {
    ImplicitHandle handle{static_cast<SpherePrimitive*>(a), {}};
    ContactPoint point;
    const f32 d = ContactCore::planeImplicit(handle, *static_cast<PlanePrimitive*>(b), point);
    // The core's position is already a world point.
    applyContactRule(detector, a, b, point, d, out);
}

void sphereConvex(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out) {
    SpherePrimitive* sphere = static_cast<SpherePrimitive*>(a);
    sphere->updateWorldTransform();
    const Vector4 q = sphere->worldTransform.getTranslation();
    // Too far for a contact: the distance is not measured.
    if (fartherThanFromBox(q, sphere->radius + detector.getTolerance(), *static_cast<GeometryPrimitive*>(b))) return;
    PolygonHandle handle = polygonHandle(b);
    ContactPoint point;
    SimplexCache simplex;
    // The core measures from the centre, so the radius comes off: a centre 3 away with radius 2
    // gives 1.
    const f32 d = ContactCore::pointConvex(q, handle, point, simplex) - sphere->radius;
    if (!isContact(detector, a, b, d, out)) return;
    // The core's normal points from the convex towards the centre.
    const Vector4 surface = q - point.normal * sphere->radius;
    Vector4 onB;
    b->worldTransform.transformPoint(onB, point.pointB);
    // Contact points are kept in each side's own space, so the world surface point goes back
    // through the sphere's inverse, just as pointB had to be taken to the world above.
    sphere->inverseWorldTransform.transformPoint(point.pointA, surface);
    point.position = (surface + onB) * 0.5f;
    point.distance = d;
    // The distance was already judged by isContact above; applyContactRule would judge it a second
    // time.
    recordContact(detector, a, b, point, out);
}

void sphereHeightfield(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out) {
    SpherePrimitive* sphere = static_cast<SpherePrimitive*>(a);
    HeightfieldPrimitive* field = static_cast<HeightfieldPrimitive*>(b);
    sphere->updateWorldTransform();
    std::vector<Vector4> vertices;
    std::vector<IndexTriangle> triangles;
    heightfieldTriangles(field, sphere->worldAabb, vertices, triangles);
    const Vector4 centre = sphere->worldTransform.getTranslation();
    for (const IndexTriangle& t : triangles) {
        Vector4 corners[3];
        if (!triangleCorners(vertices, t, corners)) continue;
        ContactPoint point;
        u8 feature = 0;
        const f32 d = ContactCore::sphereTriangle(corners, centre, sphere->radius, point, feature,
                                                  detector.getTolerance());
        // The first penetrating triangle ends the pair.
        if (d < 0.0f) {
            // Called for the penetration report alone; its answer is not used. Contacts recorded
            // from earlier triangles stay in the output.
            isContact(detector, a, b, d, out);
            return;
        }
        // Each triangle within tolerance is offered as its own contact, so one pair can add
        // several records.
        applyContactRule(detector, a, b, point, d, out);
    }
}

}  // namespace CollisionAgents
