// Agents of convex polygon shapes and of polygon geometry against planes,
// with the contacts each pair keeps from step to step.
#include "phcollide/collisionagents.h"
#include "phcollide/contactcore.h"
#include "phcollide/contactmanifold.h"
#include "phcollide/freshcontacts.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/penetrationdepth.h"
#include "phcollide/planeprimitive.h"

namespace {

// Whether both sides stand where the measurement found them.
bool standsAsMeasured(const ConvexMeasure& measure, const Primitive& a, const Primitive& b) {
    return sameBits(measure.placements[0], a.worldTransform) && sameBits(measure.placements[1], b.worldTransform) &&
           sameBits(measure.placements[2], a.inverseWorldTransform) &&
           sameBits(measure.placements[3], b.inverseWorldTransform);
}

// The distance of the convex pair as ContactCore::convexConvex measures it
// into point and the slot's simplex. The measurement depends on the two
// world placements alone (each starts afresh): within a run of queries it is
// kept, and a pair measured again where it stood takes it from the slot,
// whose simplex is still the one it left (the recovery's query meets most
// pairs where its last bisection probe left them).
f32 measureConvex(u32 run, PolygonHandle& a, PolygonHandle& b, ContactPoint& point, ConvexSlot& slot) {
    GeometryPrimitive& first = *a.primitive;
    GeometryPrimitive& second = *b.primitive;
    ConvexMeasure& measure = slot.measure;
    if (run != 0 && measure.run == run) {
        first.updateWorldTransform();
        second.updateWorldTransform();
        if (standsAsMeasured(measure, first, second)) {
            point = measure.point;
            return measure.distance;
        }
    }
    slot.simplex.size = 0;
    const f32 d = ContactCore::convexConvex(a, b, point, slot.simplex);
    if (run == 0) return d;
    measure.run = run;
    measure.placements[0] = first.worldTransform;
    measure.placements[1] = second.worldTransform;
    measure.placements[2] = first.inverseWorldTransform;
    measure.placements[3] = second.inverseWorldTransform;
    measure.distance = d;
    measure.point = point;
    return d;
}

// A convex pair that overlaps less than the touching distance is a contact
// like any other (a box on a plane is): the deepest point of the overlap,
// its distance negative, with the touching corners beside it. Else, or when
// no depth is found, OVERLAP: the pair penetrates. (Reported as
// penetrating, a box sunk a hundredth of a millimetre into a fixed box got
// only the corners below the other's face as contacts: tipped a hair, it
// stood on one edge, rocked onto the other, and threw a box that pushed it.)
f32 shallowOverlap(const CollisionDetector& detector, Primitive* a, Primitive* b, ContactPoint& point) {
    ContactPoint deep[PenetrationDepth::MAX_POINTS];
    if (PenetrationDepth::measure(a, b, deep) == 0 || !(deep[0].distance >= detector.getPenetrationThreshold()))
        return ContactCore::OVERLAP;
    point = deep[0];
    return deep[0].distance;
}

}  // namespace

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
    if (!found) {
        slot.contacts.clear();
        slot.measure.run = 0;
    }
    FreshContacts<1> fresh;
    ContactPoint& point = fresh[0];
    f32 d = measureConvex(detector.getQueryRun(), handleA, handleB, point, slot);
    // The documented agent reports every overlap the distance iteration
    // finds as a penetration. Here the separating axes have the last word:
    // between faces that are nearly parallel and a hair apart, rounding ends
    // the iteration on a normal that does not part the shapes. Two boxes
    // sliding together, one turned a few thousandths of a radian, were found
    // penetrating step after step with their faces 0.3 mm apart; the
    // recovery moved them back to where each step began, and they stood
    // still, moving.
    if (d == ContactCore::OVERLAP) {
        d = PenetrationDepth::separation(a, b, point);
        if (d == ContactCore::OVERLAP) d = shallowOverlap(detector, a, b, point);
        slot.simplex.size = 0;
    }
    if (!applyContactRule(detector, a, b, point, d, out)) return;
    ContactManifold::updateConvex(handleA, handleB, slot.simplex, slot.contacts, out.contacts,
                                  detector.getTolerance());
}

}  // namespace CollisionAgents
