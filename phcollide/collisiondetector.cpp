/*
 * Keeps each collidable filed by its body's state and clears every stored trace of one that
 * leaves, so that later passes meet no stale pointer. The results of detection are then turned
 * into events for a listener. Phantom events need memory across passes: collectInactivePairs sets
 * aside pairs at rest and empties the current list, and firePhantomEvents merges them back and
 * compares the outcome with the pairs of its previous call.
 */
#include "phcollide/collisiondetector.h"

#include <algorithm>

#include "phcollide/collisionbody.h"
#include "phcollide/collisionevent.h"
#include "phcollide/collisionlistener.h"
#include "phcollide/primitive.h"

namespace {

bool pairTouches(const CollidablePair& pair, const Primitive* collidable) {
    return pair.first == collidable || pair.second == collidable;
}

// Removes every pair that names the collidable, keeping the others' order.
void removePairsOf(CollidablePairList& pairs, const Primitive* collidable) {
    // Survivors slide down in place, the write position never passing the read position: with the
    // second of four pairs removed, the last two move to slots 1 and 2 and one popBack drops the
    // leftover.
    i32 kept = 0;
    for (i32 i = 0; i < pairs.getSize(); ++i)
        if (!pairTouches(pairs[i], collidable)) pairs[kept++] = pairs[i];
    while (pairs.getSize() > kept) pairs.popBack();
}

void removeIntervalsOf(SweepIntervalList& intervals, const Primitive* collidable) {
    std::erase_if(intervals, [collidable](const SweepInterval& i) { return i.collidable == collidable; });
}

// The range keeps group - 1 within 0 to 31, valid both as an index into the masks and as a shift
// of a 32-bit value.
bool validGroup(int group) { return group >= 1 && group <= 32; }

}  // namespace

CollisionDetector::CollisionDetector(f32 tolerance) : m_tolerance(tolerance), m_convexCache(32), m_contactCache(32) {
    m_convexCache.grow(128);
    m_convexCache.reserveEntries(128);
    m_contactCache.grow(128);
    m_contactCache.reserveEntries(128);
    m_bodyPairs.reserve(50);
    m_queryCollidables.reserve(50);
}

CollisionDetector::~CollisionDetector() {
    // The lists do not own the collidables, so only their links back to this detector are dropped.
    for (CollidableList* list : {&m_fixed, &m_active, &m_inactive})
        for (Primitive* collidable : *list) collidable->removeOwnerLinks(this);
}

int CollisionDetector::childEvent(PhysicsObject* child, u32, int event) {
    if (event == PHYSICS_EVENT_REMOVED) removeCollidable(static_cast<Primitive*>(child));
    return 0;
}

void CollisionDetector::addCollidable(Primitive* x) {
    // A body is required here, whereas removeCollidable accepts a collidable without one.
    const bool fixed = x->body->isFixed();
    // A moving body may have changed state since it was filed, so both of its possible lists are
    // searched before adding.
    if (fixed ? m_fixed.contains(x) : (m_inactive.contains(x) || m_active.contains(x))) return;
    x->updateAabb(m_tolerance);
    m_fixedIntervalsValid = false;
    if (fixed)
        m_fixed.pushBack(x);
    else if (x->body->isActive())
        m_active.pushBack(x);
    else
        m_inactive.pushBack(x);
    if (!x->hasOwner(this)) x->addOwnerLink(this, 0);
}

void CollisionDetector::removeCollidable(Primitive* x) {
    m_fixedIntervalsValid = false;
    CollisionBody* body = x->body;
    const bool fixed = body && body->isFixed();
    if (fixed) {
        // Repeats until nothing is left to remove, so a duplicate entry would go too.
        while (m_fixed.remove(x)) {}
        removeIntervalsOf(m_fixedIntervals, x);
    } else {
        while (m_inactive.remove(x)) {}
        while (m_active.remove(x)) {}
        removeIntervalsOf(m_activeIntervals, x);
        removeIntervalsOf(m_inactiveIntervals, x);
    }
    for (CollidablePairList* pairs : {&m_sleepingPairs, &m_sleepingScratch, &m_toleratedPairs, &m_toleratedSeen,
                                      &m_penetratingPairs, &m_phantomPairs, &m_inactivePhantomPairs, &m_supports,
                                      &m_heldSupports})
        removePairsOf(*pairs, x);
    // The sets mirror the lists just filtered; a stale entry would make toleratePair skip a pair
    // that its list no longer holds.
    m_toleratedSet.assign(m_toleratedPairs);
    m_toleratedSeenSet.assign(m_toleratedSeen);
    if (body) {
        while (m_deactivatedBodies.remove(body)) {}
        while (m_wokenBodies.remove(body)) {}
    }
    std::erase_if(m_contactRecords, [x](const ContactList& r) { return r.first == x || r.second == x; });
    // Erasing records shifts the positions that the index by body stores.
    m_recordsByBodyValid = false;
    // The pair was seen overlapping: the next phantom report ends it, with the
    // removed side null.
    for (CollidablePair& pair : m_previousPhantomPairs) {
        if (pair.first == x) pair.first = nullptr;
        if (pair.second == x) pair.second = nullptr;
    }
    x->removeOwnerLinks(this);
}

// Ordering the pair first gives (a, b) and (b, a) one key, so erasePairKey finds it whichever way
// round it was inserted.
void CollisionDetector::insertPairKey(Primitive* a, Primitive* b) { m_excludedPairs.insert(orderedPair(a, b).key()); }

void CollisionDetector::erasePairKey(Primitive* a, Primitive* b) { m_excludedPairs.erase(orderedPair(a, b).key()); }

void CollisionDetector::enableGroupCollisions(int a, int b) {
    if (!validGroup(a) || !validGroup(b)) return;
    // Both masks are set to keep the relation symmetric: groups 1 and 3 set bit 2 of mask 0 and
    // bit 0 of mask 2.
    m_groupMasks[a - 1] |= 1u << (b - 1);
    m_groupMasks[b - 1] |= 1u << (a - 1);
}

void CollisionDetector::disableGroupCollisions(int a, int b) {
    if (!validGroup(a) || !validGroup(b)) return;
    m_groupMasks[a - 1] &= ~(1u << (b - 1));
    m_groupMasks[b - 1] &= ~(1u << (a - 1));
}

// The previous and the set-aside phantom pairs stay, since firePhantomEvents still needs them.
void CollisionDetector::clearPairs() {
    m_penetratingPairs.clear();
    m_contactRecords.clear();
    m_recordsByBodyValid = false;
    m_phantomPairs.clear();
}

void CollisionDetector::toleratePair(Primitive* a, Primitive* b) {
    if (m_toleratedSet.contains({a, b})) return;
    m_toleratedPairs.pushBack({a, b});
    m_toleratedSet.insert({a, b});
}

void CollisionDetector::acceptPenetrations(CollisionListener* listener) {
    for (const CollidablePair& pair : m_penetratingPairs) {
        // Acceptance does not depend on a listener: with null the pairs are tolerated silently.
        toleratePair(pair.first, pair.second);
        if (!listener) continue;
        CollisionEvent event(pair.first, pair.second);
        listener->handleEvent(event);
    }
}

void CollisionDetector::fireContactEvents(CollisionListener* listener) {
    for (ContactList& record : m_contactRecords) {
        // The event points at the stored record itself, not a copy. Unlike in acceptPenetrations,
        // the listener must not be null.
        ContactEvent event(&record, record.first, record.second, record.point.position, record.point.normal);
        listener->handleEvent(event);
    }
}

void CollisionDetector::collectInactivePairs() {
    m_inactivePhantomPairs.clear();
    // The broadphase proposes only pairs with an active side, so an overlap between two resting
    // bodies would otherwise look ended.
    for (const CollidablePair& pair : m_phantomPairs)
        if (!pair.first->body->isActive() && !pair.second->body->isActive()) m_inactivePhantomPairs.pushBack(pair);
    m_phantomPairs.clear();
}

void CollisionDetector::firePhantomEvents(CollisionListener* listener) {
    for (const CollidablePair& pair : m_inactivePhantomPairs) m_phantomPairs.pushBack(pair);
    // Key order lets one walk over both lists find what began and what ended.
    std::sort(m_phantomPairs.begin(), m_phantomPairs.end(),
              [](const CollidablePair& a, const CollidablePair& b) { return a.key() < b.key(); });
    const CollidablePairList& now = m_phantomPairs;
    const CollidablePairList& before = m_previousPhantomPairs;
    i32 n = 0;
    i32 o = 0;
    auto report = [listener](const CollidablePair& pair, u32 ended) {
        PhantomEvent event(pair.first, pair.second, ended);
        listener->handleEvent(event);
    };
    while (n < now.getSize() || o < before.getSize()) {
        // With keys 3 and 5 before and 3 and 7 now, 3 is passed over, 5 is reported as ended and 7
        // as begun.
        if (o == before.getSize() || (n < now.getSize() && now[n].key() < before[o].key())) {
            report(now[n++], 0);
        } else if (n == now.getSize() || before[o].key() < now[n].key()) {
            report(before[o++], 1);
        } else {
            // The same pair in both lists: it goes on overlapping.
            const CollidablePair same = now[n];
            while (n < now.getSize() && now[n].matches(same)) ++n;
            while (o < before.getSize() && before[o].matches(same)) ++o;
        }
    }
    m_previousPhantomPairs.clear();
    // Copied in sorted order, ready to be the earlier side of the next comparison.
    for (const CollidablePair& pair : now) m_previousPhantomPairs.pushBack(pair);
}
