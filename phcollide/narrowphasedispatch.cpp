// The narrowphase dispatch: one candidate pair to the agent of its kind, by
// the sum of the two type codes; with the contact filter and the material
// lookup every agent goes through.
#include "phbase/debugutil/timerscope.h"
#include "phcollide/collisionagents.h"
#include "phcollide/collisionbody.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/freshcontacts.h"
#include "phcollide/heightfieldprimitive.h"
#include "phcollide/materialprovider.h"
#include "phcollide/penetrationdepth.h"
#include "phcollide/primitive.h"
#include "phcollide/trianglestore.h"

namespace {

// Addition gives the same sum for either order of the two primitives. Each kind of pair needs a
// sum of its own, kinds without an agent included: if codes were 1, 2 and 3, the sum 4 would stand
// for both 1 + 3 and 2 + 2.
enum PairSum : u32 {
    SUM_GEOMETRIC_GEOMETRIC = COLLIDABLE_GEOMETRIC * 2,
    SUM_IMPLICIT_GEOMETRIC = COLLIDABLE_IMPLICIT + COLLIDABLE_GEOMETRIC,
    SUM_HEIGHTFIELD_GEOMETRIC = COLLIDABLE_HEIGHTFIELD + COLLIDABLE_GEOMETRIC,
    SUM_CXGEOMETRIC_GEOMETRIC = COLLIDABLE_CXGEOMETRIC + COLLIDABLE_GEOMETRIC,
    SUM_CXGEOMETRIC_IMPLICIT = COLLIDABLE_CXGEOMETRIC + COLLIDABLE_IMPLICIT,
    SUM_CXGEOMETRIC_HEIGHTFIELD = COLLIDABLE_CXGEOMETRIC + COLLIDABLE_HEIGHTFIELD,
    SUM_CXGEOMETRIC_CXGEOMETRIC = COLLIDABLE_CXGEOMETRIC * 2,
    SUM_CXIMPLICIT_GEOMETRIC = COLLIDABLE_CXIMPLICIT + COLLIDABLE_GEOMETRIC,
    SUM_CXIMPLICIT_IMPLICIT = COLLIDABLE_CXIMPLICIT + COLLIDABLE_IMPLICIT,
    SUM_CXIMPLICIT_HEIGHTFIELD = COLLIDABLE_CXIMPLICIT + COLLIDABLE_HEIGHTFIELD,
    SUM_CXIMPLICIT_CXGEOMETRIC = COLLIDABLE_CXIMPLICIT + COLLIDABLE_CXGEOMETRIC,
    SUM_CXIMPLICIT_CXIMPLICIT = COLLIDABLE_CXIMPLICIT * 2,
    SUM_USER_GEOMETRIC = COLLIDABLE_USER + COLLIDABLE_GEOMETRIC,
    SUM_USER_IMPLICIT = COLLIDABLE_USER + COLLIDABLE_IMPLICIT,
    SUM_USER_HEIGHTFIELD = COLLIDABLE_USER + COLLIDABLE_HEIGHTFIELD,
    SUM_USER_CXGEOMETRIC = COLLIDABLE_USER + COLLIDABLE_CXGEOMETRIC,
    SUM_USER_CXIMPLICIT = COLLIDABLE_USER + COLLIDABLE_CXIMPLICIT,
    SUM_USER_USER = COLLIDABLE_USER * 2,
};

bool eitherPhantom(const Primitive* a, const Primitive* b) { return a->phantom || b->phantom; }

// Runs the agent under the timer of its pair kind.
#define RUN_AGENT(name, call)                        \
    do {                                             \
        static Monitor* s_timer = nullptr;           \
        TimerScope timer(name, &s_timer);            \
        call;                                        \
    } while (0)

}  // namespace

// The sum does not tell which side is which, yet the casts below depend on it, so the caller must
// pass the pair in the order of the constant's name: for SUM_HEIGHTFIELD_GEOMETRIC, a is the
// heightfield and b the geometry.
void CollisionDetector::narrowphaseDispatch(Primitive* a, Primitive* b, CollidablePairList& penetrations,
                                            CollidablePairList& phantoms, ContactListVector& contacts) {
    using namespace CollisionAgents;
    AgentOutput out{penetrations, phantoms, contacts};
    switch (a->typeCode + b->typeCode) {
        case SUM_GEOMETRIC_GEOMETRIC: RUN_AGENT("GEOMETRIC_GEOMETRIC", geometryGeometry(*this, a, b, out)); break;
        case SUM_IMPLICIT_GEOMETRIC: RUN_AGENT("IMPLICIT_GEOMETRIC", planeGeometry(*this, a, b, out)); break;
        case SUM_HEIGHTFIELD_GEOMETRIC:
            // Without its flag a heightfield does not meet plain geometry.
            if (static_cast<HeightfieldPrimitive*>(a)->flag)
                RUN_AGENT("HEIGHTFIELD_GEOMETRIC",
                          heightfieldVertices(*this, static_cast<GeometryPrimitive*>(b), a, out));
            break;
        case SUM_CXGEOMETRIC_GEOMETRIC: RUN_AGENT("CXGEOMETRIC_GEOMETRIC", convexGeometry(*this, a, b, out)); break;
        case SUM_CXGEOMETRIC_IMPLICIT: RUN_AGENT("CXGEOMETRIC_IMPLICIT", convexPlane(*this, a, b, out)); break;
        // Unlike plain geometry, a convex one still meets a heightfield whose flag is off, through
        // the triangle agent.
        case SUM_CXGEOMETRIC_HEIGHTFIELD:
            if (static_cast<HeightfieldPrimitive*>(b)->flag)
                RUN_AGENT("CXGEOMETRIC_HEIGHTFIELD",
                          heightfieldVertices(*this, static_cast<GeometryPrimitive*>(a), b, out));
            else
                RUN_AGENT("CXGEOMETRIC_HEIGHTFIELD", convexHeightfieldTriangles(*this, a, b, out));
            break;
        case SUM_CXGEOMETRIC_CXGEOMETRIC:
            RUN_AGENT("CXGEOMETRIC_CXGEOMETRIC", convexConvex(*this, a, b, out));
            break;
        case SUM_CXIMPLICIT_GEOMETRIC: RUN_AGENT("CXIMPLICIT_GEOMETRIC", sphereGeometry(*this, a, b, out)); break;
        case SUM_CXIMPLICIT_IMPLICIT: RUN_AGENT("CXIMPLICIT_IMPLICIT", spherePlane(*this, a, b, out)); break;
        case SUM_CXIMPLICIT_HEIGHTFIELD: RUN_AGENT("HK_CONFIG_PRODUCT", sphereHeightfield(*this, a, b, out)); break;
        case SUM_CXIMPLICIT_CXGEOMETRIC:
            RUN_AGENT("CXIMPLICIT_CXGEOMETRIC", sphereConvex(*this, a, b, out));
            break;
        case SUM_CXIMPLICIT_CXIMPLICIT: RUN_AGENT("CXIMPLICIT_CXIMPLICIT", sphereSphere(*this, a, b, out)); break;
        case SUM_USER_GEOMETRIC:
        case SUM_USER_IMPLICIT:
        case SUM_USER_HEIGHTFIELD:
        case SUM_USER_CXGEOMETRIC:
        case SUM_USER_CXIMPLICIT:
        case SUM_USER_USER: RUN_AGENT("UserDefined", userDefined(*this, a, b, out)); break;
        default:
            // No agent for this kind of pair (two planes, two heightfields...).
            break;
    }
}

// The filter runs before the material lookup, so a vetoed contact costs no provider call. The hook
// gets the point here but null from reportPenetration, and has to cope with both.
bool CollisionDetector::acceptContact(Primitive* first, Primitive* second, ContactPoint& point) {
    if (m_contactFilterHook && !m_contactFilterHook(first, second, &point)) return false;
    // The body's values are the default, and a provider may override each one separately, -1
    // meaning that it gave none: if it sets only f to 0.3, friction becomes 0.3 and restitution
    // stays the body's. The body is read in any case, so each side needs one.
    auto material = [&point](Primitive* side, i32 feature, f32& friction, f32& restitution) {
        friction = side->body->friction;
        restitution = side->body->restitution;
        if (!side->materialProvider) return;
        f32 f = -1.0f;
        f32 r = -1.0f;
        side->materialProvider->getMaterial(side, point.position, feature, f, r);
        if (f != -1.0f) friction = f;
        if (r != -1.0f) restitution = r;
    };
    material(first, point.featureA, point.frictionA, point.restitutionA);
    material(second, point.featureB, point.frictionB, point.restitutionB);
    return true;
}

// A vetoed pair lands in neither list; one phantom side is enough to send the pair to phantoms.
void CollisionDetector::reportPenetration(Primitive* first, Primitive* second, CollidablePairList& penetrations,
                                          CollidablePairList& phantoms) {
    if (m_contactFilterHook && !m_contactFilterHook(first, second, nullptr)) return;
    (eitherPhantom(first, second) ? phantoms : penetrations).pushBack({first, second});
}

namespace CollisionAgents {

// Sorts a distance into three bands and acts on one, so it is more than a query. With a tolerance
// of 0.1 and a threshold of -0.01, 0.1 is too far, 0.05 is a contact, and -0.02 is reported as a
// penetration and answered with false.
bool isContact(CollisionDetector& detector, Primitive* a, Primitive* b, f32 d, AgentOutput& out) {
    // The negated less-than also turns away a NaN distance, which a plain d >= tolerance test
    // would let through.
    if (!(d < detector.getTolerance())) return false;
    if (d < detector.getPenetrationThreshold()) {
        penetrates(detector, a, b, out);
        return false;
    }
    return !eitherPhantom(a, b);
}

// Contacts follow only for tolerated pairs without a phantom. A veto of the report does not stop
// them: each measured point meets the filter again in recordContact.
void penetrates(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out, const Vector4* triangle) {
    detector.reportPenetration(a, b, out.penetrations, out.phantoms);
    if (eitherPhantom(a, b) || !detector.isTolerated(CollidablePair{a, b})) return;
    FreshContacts<PenetrationDepth::MAX_POINTS> points;
    const int count = PenetrationDepth::measure(a, b, points.points(), triangle);
    for (int i = 0; i < count; ++i) recordContact(detector, a, b, points[i], out);
}

// acceptContact has to come first, as it writes the friction and restitution into point before the
// list entry is built from it.
bool recordContact(CollisionDetector& detector, Primitive* a, Primitive* b, ContactPoint& point, AgentOutput& out) {
    if (!detector.acceptContact(a, b, point)) return false;
    out.contacts.emplace_back(CollidablePair{a, b}, point);
    return true;
}

// False does not mean that out is unchanged: isContact may already have reported a penetration
// and, for a tolerated pair, recorded measured contacts.
bool applyContactRule(CollisionDetector& detector, Primitive* a, Primitive* b, ContactPoint& point, f32 d,
                      AgentOutput& out) {
    return isContact(detector, a, b, d, out) && recordContact(detector, a, b, point, out);
}

// Replaces the first stored contact that is near and faces much the same way, else adds one. With
// unit normals, 0.8 allows about 37 degrees. At a toleranceSquared of 0.01, a contact 0.05 away
// gives 0.0025 and counts as near.
void mergeContact(ContactSlot& slot, const ContactPoint& contact) {
    for (ContactPoint& stored : slot.contacts) {
        if (lengthSquared(stored.position - contact.position) < slot.toleranceSquared &&
            dot(stored.normal, contact.normal) > 0.8f) {
            stored = contact;
            return;
        }
    }
    slot.contacts.push_back(contact);
}

// A new key's slot may still hold another pair's contacts, hence the reset. toleranceSquared is
// fixed at that moment, so a later change of tolerance reaches new pairs only. Finish with the
// reference before looking up another pair, since a new key can grow the store and move its slots.
ContactSlot& contactSlot(CollisionDetector& detector, Primitive* a, Primitive* b) {
    bool found = false;
    ContactSlot& slot = detector.getContactCache().lookup(CollidablePair{a, b}.key(), found);
    if (!found) {
        slot.newPair = 1;
        slot.toleranceSquared = detector.getTolerance() * detector.getTolerance();
        slot.contacts.clear();
    }
    return slot;
}

// The cast is unchecked, so the primitive must be a GeometryPrimitive. A store without triangles
// gives index 0 instead of reading a triangle that is not there.
PolygonHandle polygonHandle(Primitive* primitive) {
    GeometryPrimitive* geometry = static_cast<GeometryPrimitive*>(primitive);
    const phTriangleStore* store = geometry->geometry;
    return {geometry, store->getTriangleCount() > 0 ? static_cast<i32>(store->getTriangle(0).indices[0]) : 0};
}

}  // namespace CollisionAgents
