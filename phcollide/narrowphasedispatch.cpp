// The narrowphase dispatch: one candidate pair to the agent of its kind, by
// the sum of the two type codes; with the contact filter and the material
// lookup every agent goes through.
#include "phbase/debugutil/timerscope.h"
#include "phcollide/collisionagents.h"
#include "phcollide/materialprovider.h"
#include "phcollide/primitive.h"
#include "phdynamics/world/rigidbody.h"

namespace {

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

void CollisionDetector::narrowphaseDispatch(Primitive* a, Primitive* b, CollidablePairList& penetrations,
                                            CollidablePairList& phantoms, ContactListVector& contacts) {
    AgentOutput out{penetrations, phantoms, contacts};
    switch (a->typeCode + b->typeCode) {
        case SUM_CXIMPLICIT_CXIMPLICIT:
            RUN_AGENT("CXIMPLICIT_CXIMPLICIT", CollisionAgents::sphereSphere(*this, a, b, out));
            break;
        // PLACEHOLDER (issue 33): the agents of the other pair kinds; until
        // then those pairs find nothing.
        default:
            // No agent for this kind of pair (two planes, two heightfields...).
            break;
    }
}

bool CollisionDetector::acceptContact(Primitive* first, Primitive* second, ContactPoint& point) {
    if (m_contactFilterHook && !m_contactFilterHook(first, second, &point)) return false;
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

void CollisionDetector::reportPenetration(Primitive* first, Primitive* second, CollidablePairList& penetrations,
                                          CollidablePairList& phantoms) {
    if (m_contactFilterHook && !m_contactFilterHook(first, second, nullptr)) return;
    (eitherPhantom(first, second) ? phantoms : penetrations).pushBack({first, second});
}

namespace CollisionAgents {

bool applyContactRule(CollisionDetector& detector, Primitive* a, Primitive* b, ContactPoint& point,
                      AgentOutput& out) {
    const f32 d = point.distance;
    if (!(d < detector.getTolerance())) return false;
    if (d < 0.0f) {
        detector.reportPenetration(a, b, out.penetrations, out.phantoms);
        return false;
    }
    if (eitherPhantom(a, b) || !detector.acceptContact(a, b, point)) return false;
    out.contacts.emplace_back(CollidablePair{a, b}, point);
    return true;
}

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

}  // namespace CollisionAgents
