// Agents of convex polygon shapes and of polygon geometry against planes,
// with the contacts each pair keeps from step to step.
#include "phcollide/collisionagents.h"
#include "phcollide/contactcore.h"
#include "phcollide/contactmanifold.h"
#include "phcollide/freshcontacts.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/planeprimitive.h"

namespace CollisionAgents {

void planeGeometry(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out) {
    PlanePrimitive* plane = static_cast<PlanePrimitive*>(a);
    PolygonHandle handle = polygonHandle(b);
    ContactPoint point;
    const f32 d = ContactCore::planeGeometry(handle, *plane, point);
    if (!isContact(detector, a, b, d, out)) return;
    ContactSlot& slot = contactSlot(detector, a, b);
    // The core measured the geometry against the plane; the record names the
    // plane first, so the normal turns round.
    point.normal = -point.normal;
    if (!detector.acceptContact(b, a, point)) return;
    out.contacts.emplace_back(CollidablePair{a, b}, point);
    ContactManifold::updatePlaneGeometry(*handle.primitive, *plane, slot.contacts, out.contacts,
                                         detector.getTolerance());
}

void convexPlane(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out) {
    PlanePrimitive* plane = static_cast<PlanePrimitive*>(b);
    PolygonHandle handle = polygonHandle(a);
    FreshContacts<1> fresh;
    ContactPoint& point = fresh[0];
    const f32 d = ContactCore::planeConvex(handle, *plane, point);
    if (!isContact(detector, a, b, d, out)) return;
    ContactSlot& slot = contactSlot(detector, a, b);
    if (!recordContact(detector, a, b, point, out)) return;
    ContactManifold::updatePlaneConvex(handle, *plane, slot.contacts, out.contacts, detector.getTolerance());
}

void convexConvex(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out) {
    PolygonHandle handleA = polygonHandle(a);
    PolygonHandle handleB = polygonHandle(b);
    bool found = false;
    ConvexSlot& slot = detector.getConvexCache().lookup(CollidablePair{a, b}.key(), found);
    if (!found) slot.contacts.clear();
    slot.simplex.size = 0;
    FreshContacts<1> fresh;
    ContactPoint& point = fresh[0];
    const f32 d = ContactCore::convexConvex(handleA, handleB, point, slot.simplex);
    if (!applyContactRule(detector, a, b, point, d, out)) return;
    ContactManifold::updateConvex(handleA, handleB, slot.simplex, slot.contacts, out.contacts,
                                  detector.getTolerance());
}

}  // namespace CollisionAgents
