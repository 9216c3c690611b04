// Interpenetration recovery: bodies found penetrating are moved back within
// the substep by bisection until they only touch.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "phcollide/contactbodies.h"
#include "phcollide/contactpoint.h"
#include "phcollide/keyindex.h"
#include "phcollide/primitive.h"
#include "phdynamics/world/collisiondetectorholder.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/standardsubspace.h"

namespace {

constexpr f32 kSmallestHalfStep = 0.0001f;
// A body moved back this near to the start of its step made next to none of
// its motion.
constexpr f32 kHeldBackTime = 0.25f;
// A pair of which a body was held back so in this many substeps running
// while it turned is tolerated rather than bisected once more (see
// recoverPair).
constexpr i32 kStuckSteps = 4;
// Turning: its farthest point goes faster than this about its centre. A body
// held back as it comes down straight or settles with a slow turn, as the
// boxes of a stack set down onto one another do, is left to the bisection:
// tolerated and pushed apart, they jostled one another, and of columns ten
// high, each box set down 5 cm above the one below, turned and moved by a
// little, 20 of 21 fell (10 at this speed, 7 without the rule).
constexpr f32 kTurningSpeed = 0.5f;

bool turns(const RigidBody* body) {
    const f32 radius = body->freezeRadiusSquared > 0.0f ? std::sqrt(body->freezeRadiusSquared) : 0.0f;
    return radius * length(body->angularVelocity) > kTurningSpeed;
}

RigidBody* bodyOf(const Primitive* collidable) { return collidable ? RigidBody::of(collidable->body) : nullptr; }

// Fixed and pinned bodies are never moved back. The documented rule moves
// every other body, sleeping ones too; here a sleeping body is left where it
// is: it has made no motion within the step to take back, and moved to its
// state of before it fell asleep it was thrown.
bool takesPart(const RigidBody* body) { return body && body->isActive() && !body->isFixed() && !body->isPinned(); }

// The body's time within the substep; one that does not take part is never
// moved and stands at the end of the step.
f32 timeOf(const RigidBody* body) { return takesPart(body) ? body->interpolationTime : 1.0f; }

// Places the body at t within the substep when it takes part.
void place(RigidBody* body, f32 t) {
    if (takesPart(body)) body->interpolate(t);
}

// A body moved back to time t within the substep gives back the gravity of
// the rest of the step (the documented recovery leaves velocities as they
// are): that speed belongs to the fall it was denied. With
// it, a column of boxes that the recovery held back step after step hung in
// the air gaining 10 m/s every second, and flew apart at 40 m/s when it let
// go. A body that a holder keeps awake (a kart's chassis on its springs)
// keeps it: the holder pushes it once a step against a whole step of
// gravity, and a chassis given the gravity back bounced off the ground.
void returnUnusedGravity(CollisionBody* collisionBody, const Vector4& gravity) {
    RigidBody* body = RigidBody::of(collisionBody);
    const f32 t = body->interpolationTime;
    if (body->keepAwakeCount == 0 && t >= 0.0f && t < 1.0f)
        body->linearVelocity -= gravity * ((1.0f - t) * body->lastStepLength);
}

// The transform versions of the pair's two bodies (0 for a missing one).
std::pair<u32, u32> versionsOf(const CollidablePair& pair) {
    auto version = [](const Primitive* collidable) {
        return collidable && collidable->body ? collidable->body->transformVersion : 0u;
    };
    return {version(pair.first), version(pair.second)};
}

void clearAll(CollidablePairList& penetrations, ContactListVector& contacts, CollidablePairList& phantoms) {
    penetrations.clear();
    contacts.clear();
    phantoms.clear();
}

// The test of a bisection: collides the two bodies where they stand.
class PairProbe {
public:
    // contacts is the probe's room for the contacts it finds.
    PairProbe(CollisionDetectorHolder* holder, RigidBody* a, RigidBody* b, f32 tolerance, ContactListVector& contacts)
        : m_holder(holder), m_a(a), m_b(b), m_tolerance(tolerance), m_contacts(contacts) {}

    // Whether the bodies penetrate; closeEnough tells whether they then touch
    // within the tolerance: their nearest contact lies within the collision
    // tolerance, or, where any contact is an impact that bounces off (see
    // bouncesOff), within the touching distance. The documented bisection stops within the collision
    // tolerance whatever the approach; an impact stopped there was resolved
    // up to that far from what it hit (see ImpulseResolver::approaches).
    bool penetrating() {
        m_contacts.clear();
        bool penetrating = false;
        m_holder->collideBodies(m_a, m_b, &penetrating, m_contacts);
        f32 nearest = FLT_MAX;
        for (const ContactList& c : m_contacts) nearest = std::fmin(nearest, c.point.distance);
        m_near = nearest < m_tolerance;
        // The velocities are asked for only where they decide.
        m_close = nearest < touchingDistance(m_tolerance) || (m_near && !penetrating && !anyImpact());
        return penetrating;
    }
    bool closeEnough() const { return m_close; }
    // Whether the last probe found them within the collision tolerance, the
    // documented bisection's goal.
    bool near() const { return m_near; }

private:
    bool anyImpact() const {
        return std::any_of(m_contacts.begin(), m_contacts.end(), [](const ContactList& c) { return isImpact(c); });
    }
    static bool isImpact(const ContactList& contact) {
        const ContactPoint& c = contact.point;
        const Vector4 v = ContactBodies(*contact.first->body, *contact.second->body, c.position).relativeVelocity();
        return bouncesOff(c, dot(v, c.normal));
    }

    CollisionDetectorHolder* m_holder;
    RigidBody* m_a;
    RigidBody* m_b;
    f32 m_tolerance;
    ContactListVector& m_contacts;
    bool m_close = false;
    bool m_near = false;
};

// Halves the step from t, back while the bodies penetrate and on otherwise,
// until they touch within the tolerance (true) or the step is too small
// (false). penetrating is the last probe's answer.
// An impact is bisected to the touching distance; where that is not found
// within the smallest step, the bodies stop at the latest time found apart
// within the collision tolerance, where the documented bisection stops. The
// distance of a small hull to a very large one is not measured finely
// enough for the touching distance: a kart landing at 19 m/s on a floor box
// 400 m wide was measured 4.4 cm apart and, 0.1 mm lower, overlapping; its
// pair was tolerated, left 0.45 m deep in the floor, and pushed out at
// 7.5 m/s, bouncing the kart 2.6 m high.
template <typename MoveTo>
bool bisect(PairProbe& probe, f32 t, f32 half, bool& penetrating, MoveTo moveTo) {
    f32 nearApart = -1.0f;
    while (half > kSmallestHalfStep) {
        moveTo(t);
        penetrating = probe.penetrating();
        if (!penetrating && probe.closeEnough()) return true;
        if (!penetrating && probe.near()) nearApart = std::fmax(nearApart, t);
        half *= 0.5f;
        t += penetrating ? -half : half;
    }
    if (nearApart < 0.0f) return false;
    moveTo(nearApart);
    penetrating = probe.penetrating();
    return !penetrating;
}

// The later of two bodies moves back alone. True when that ended the
// penetration; false when both bodies must move.
bool moveLaterBody(PairProbe& probe, RigidBody* later, f32 ta, f32 tb, bool seenPenetrating) {
    f32 earlier = std::fmin(ta, tb);
    if (!seenPenetrating && !probe.penetrating()) return true;
    place(later, earlier);
    bool penetrating = probe.penetrating();
    if (penetrating) return false;
    if (probe.closeEnough()) return true;
    f32 half = std::fabs(ta - tb) * 0.5f;
    if (bisect(probe, earlier + half, half, penetrating, [later](f32 t) { place(later, t); })) return true;
    if (penetrating) return false;
    place(later, earlier);
    return true;
}

// Both bodies move back together. False when they still penetrate at the
// bisection limit.
bool moveBothBodies(PairProbe& probe, RigidBody* a, RigidBody* b) {
    f32 half = 0.5f * std::fmin(timeOf(a), timeOf(b));
    bool penetrating = true;
    if (bisect(probe, half, half, penetrating, [a, b](f32 t) {
            place(a, t);
            place(b, t);
        }))
        return true;
    return !penetrating;
}

}  // namespace

void StandardSubspace::BodyList::addBodiesOf(const CollidablePairList& pairs) {
    for (const CollidablePair& pair : pairs) {
        for (RigidBody* body : {bodyOf(pair.first), bodyOf(pair.second)})
            if (takesPart(body) && !holds(body)) {
                m_members.insert(KeyIndex::keyOf(body), 0);
                m_bodies.pushBack(static_cast<CollisionBody*>(body));
            }
    }
}

bool StandardSubspace::BodyList::touches(const Primitive* collidable) const {
    RigidBody* body = bodyOf(collidable);
    return body && holds(body);
}

void StandardSubspace::BodyList::clear() {
    m_bodies.clear();
    m_members.clear();
}

bool StandardSubspace::BodyList::holds(const RigidBody* body) const {
    return m_members.find(KeyIndex::keyOf(body)) >= 0;
}

i32 StandardSubspace::heldBackSteps(const RigidBody* body) const {
    return std::max(m_heldBackBefore.find(KeyIndex::keyOf(body)), 0);
}

void StandardSubspace::recoverPair(const CollidablePair& pair, bool seenPenetrating) {
    RigidBody* a = bodyOf(pair.first);
    RigidBody* b = bodyOf(pair.second);
    if (!a || !b) return;
    f32 ta = timeOf(a);
    f32 tb = timeOf(b);
    // The documented recovery bisects every penetrating pair. Here a pair
    // with a body that the recovery held back near the start of its step as
    // it turned, in each of the last few substeps, is tolerated at once, and
    // the resolver's push parts it: moved back to the start of every step, a
    // box tipping over the edge of the one below, or turning off a neighbour
    // it leaned on, kept none of its motion, and the columns of a pile of
    // boxes stood leaning for seconds where they should fall, a fifth of the
    // pile's bodies held back in every step.
    if (std::max(heldBackSteps(a), heldBackSteps(b)) >= kStuckSteps) {
        m_detectorHolder->getDetector()->toleratePair(pair.first, pair.second);
        return;
    }
    PairProbe probe(m_detectorHolder, a, b, getCollisionTolerance(), m_probeContacts);
    if (ta != tb && moveLaterBody(probe, ta > tb ? a : b, ta, tb, seenPenetrating)) return;
    if (moveBothBodies(probe, a, b)) return;
    m_detectorHolder->getDetector()->toleratePair(pair.first, pair.second);
    place(a, ta);
    place(b, tb);
}

void StandardSubspace::recoverInterpenetrations() {
    CollisionDetector* detector = m_detectorHolder->getDetector();
    CollidablePairList& pending = detector->getPenetrations();
    BodyList& moving = m_moving;
    BodyList& moved = m_moved;
    moving.clear();
    moved.clear();
    moving.addBodiesOf(pending);
    moved.addBodiesOf(pending);
    CollidablePairList& penetrations = m_queriedPenetrations;
    ContactListVector& contacts = m_queriedContacts;
    CollidablePairList& phantoms = m_queriedPhantoms;
    std::vector<std::pair<u32, u32>>& versions = m_pendingVersions;
    clearAll(penetrations, contacts, phantoms);

    // Each pass queries the bodies it moved; the last query takes the pairs
    // that did not move since from the passes' queries.
    detector->rememberQueries(true);
    int passes = 0;
    while (!pending.isEmpty()) {
        if (passes == MAX_RECOVERY_PASSES) {
            // The documented recovery runs its passes until nothing
            // penetrates; here after a bounded number of passes what still
            // penetrates is tolerated, as a pair that bisection cannot
            // separate is, so that a pile whose bodies keep pushing one
            // another into their neighbours cannot hold the step in the loop.
            for (const CollidablePair& pair : pending) detector->toleratePair(pair.first, pair.second);
            pending.clear();
            break;
        }
        ++passes;
        // Where the pairs were found penetrating: a pair whose bodies the
        // pairs before it left where they were is not measured again.
        versions.clear();
        for (const CollidablePair& pair : pending) versions.push_back(versionsOf(pair));
        for (i32 i = 0; i < pending.getSize(); ++i) {
            const CollidablePair pair(pending[i]);
            recoverPair(pair, versionsOf(pair) == versions[static_cast<size_t>(i)]);
        }
        clearAll(penetrations, contacts, phantoms);
        m_detectorHolder->query(moving.bodies(), penetrations, contacts, phantoms);
        pending.clear();
        for (const CollidablePair& pair : penetrations)
            if (!detector->isTolerated(pair)) pending.pushBack(pair);
        moving.clear();
        moving.addBodiesOf(pending);
        moved.addBodiesOf(pending);
    }
    if (passes > 1) {
        clearAll(penetrations, contacts, phantoms);
        m_detectorHolder->query(moved.bodies(), penetrations, contacts, phantoms);
    }
    detector->rememberQueries(false);
    m_heldBack.clear();
    for (CollisionBody* body : moved.bodies()) {
        returnUnusedGravity(body, m_gravity);
        RigidBody* rigid = RigidBody::of(body);
        const f32 t = rigid->interpolationTime;
        if (!(t >= 0.0f && t < kHeldBackTime) || !turns(rigid)) continue;
        m_heldBack.insert(KeyIndex::keyOf(body), heldBackSteps(rigid) + 1);
    }
    std::swap(m_heldBack, m_heldBackBefore);

    ContactListVector& records = detector->getContactRecords();
    for (size_t i = 0; i < records.size();) {
        if (moved.touches(records[i].first) || moved.touches(records[i].second)) {
            records[i] = records.back();
            records.pop_back();
        } else {
            ++i;
        }
    }
    detector->wakeContactBodies(contacts);
    records.insert(records.end(), contacts.begin(), contacts.end());

    CollidablePairList& phantomPairs = detector->getPhantomPairs();
    for (i32 i = 0; i < phantomPairs.getSize();) {
        if (moved.touches(phantomPairs[i].first) || moved.touches(phantomPairs[i].second))
            phantomPairs.removeAtSwap(i);
        else
            ++i;
    }
    for (const CollidablePair& pair : phantoms) phantomPairs.pushBack(pair);
}
