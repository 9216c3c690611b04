// The detection passes: the broadphase's candidate pairs through the
// narrowphase, with the bookkeeping of penetrating and tolerated pairs.
#include "phbase/debugutil/timerscope.h"
#include "phcollide/collisionbody.h"
#include "phcollide/collisiondetector.h"
#include "phcollide/penetrationdepth.h"
#include "phcollide/primitive.h"

namespace {

// A linear scan, made before a pair is appended so that it is not listed twice.
bool containsPair(const CollidablePairList& pairs, const CollidablePair& pair) {
    for (const CollidablePair& other : pairs)
        if (other.matches(pair)) return true;
    return false;
}

bool belongsTo(const Primitive* collidable, const CollisionBody* body) { return collidable->body == body; }

// Whether a record from first on lies deeper than threshold. Every record is
// read: which one is deep, if any, is not foreseeable, and the records of one
// pair are few.
bool anyDeeper(const ContactListVector& contacts, size_t first, f32 threshold) {
    bool deeper = false;
    // The comparison is strict: with a threshold of -0.01, distances 0.002 and -0.03 give true,
    // while -0.01 alone gives false, as does an empty range.
    for (size_t r = first; r < contacts.size(); ++r) deeper |= contacts[r].point.distance < threshold;
    return deeper;
}

}  // namespace

bool CollisionDetector::isTolerated(const CollidablePair& pair) const { return m_toleratedSet.contains(pair); }

// The list and the set must change together. A pair already in them is not checked for here;
// noteToleratedSeen does that first.
void CollisionDetector::addToleratedSeen(const CollidablePair& pair) {
    m_toleratedSeen.pushBack(pair);
    m_toleratedSeenSet.insert(pair);
}

void CollisionDetector::noteToleratedSeen(const CollidablePair& pair) {
    if (!m_toleratedSeenSet.contains(pair)) addToleratedSeen(pair);
}

// Called once per detection, before its first dispatch. detect runs two narrowphases under one
// call: clearing the seen pairs between them would lose those met only in the first, and their
// toleration would be dropped.
void CollisionDetector::beginNarrowphase() {
    m_convexCache.advanceTimeStamp();
    PenetrationDepth::beginPass();
    m_toleratedSeen.clear();
    m_toleratedSeenSet.clear();
}

// Results are appended to the member lists, which are not emptied here. With no active collidable
// it returns before touching anything, so earlier results and tolerated pairs stay as they were.
void CollisionDetector::detect(bool stopAtFirstPenetration) {
    if (m_active.isEmpty()) return;
    {
        static Monitor* s_broadphase = nullptr;
        TimerScope broadphase("Broadphase", &s_broadphase);
        fullBroadphase();
    }
    static Monitor* s_narrowphase = nullptr;
    TimerScope timer("Narrowphase", &s_narrowphase);
    beginNarrowphase();
    m_recordsByBodyValid = false;
    narrowphase(m_penetratingPairs, m_contactRecords, m_phantomPairs, stopAtFirstPenetration);
    wakeUnsupported();
    // Bodies woken by the contacts bring the pairs of their sleeping
    // neighbours, measured in a second pass.
    m_broadphasePairs.clear();
    // The first pass's pairs had to be cleared before this; left in the list, they would be
    // measured again below and their contacts recorded twice.
    wakeContactBodies(m_contactRecords);
    narrowphase(m_penetratingPairs, m_contactRecords, m_phantomPairs, stopAtFirstPenetration);
    // A pass that stopped early has not met all its pairs, so a tolerated pair missing from the
    // seen set may still be touching. The pruning below therefore waits for a detection without
    // penetrations.
    if (!m_penetratingPairs.isEmpty()) return;
    // The index stays put after a removal, because another entry has moved into the slot: with A,
    // B, C and only B unseen, C is checked at index 1.
    for (i32 i = 0; i < m_toleratedPairs.getSize();) {
        if (m_toleratedSeenSet.contains(m_toleratedPairs[i]))
            ++i;
        else
            m_toleratedPairs.removeAt(i);
    }
    // isTolerated asks the set, not the list, so the set is rebuilt from what is left.
    m_toleratedSet.assign(m_toleratedPairs);
}

void CollisionDetector::narrowphase(CollidablePairList& penetrations, ContactListVector& contacts,
                                    CollidablePairList& phantoms, bool stopAtFirstPenetration) {
    for (i32 i = 0; i < m_broadphasePairs.getSize(); ++i) {
        const CollidablePair pair = m_broadphasePairs[i];
        // The two counts mark where this pair's own penetrations and records begin, so the checks
        // after the dispatch skip those of earlier pairs.
        const i32 firstPenetration = penetrations.getSize();
        const size_t firstContact = contacts.size();
        narrowphaseDispatch(pair.first, pair.second, penetrations, phantoms, contacts);
        const bool tolerated = isTolerated(pair);
        // In this mode the first penetration that is not tolerated ends the pass, leaving later
        // pairs unmeasured. A tolerated one is noted and must not stay listed, or it would end the
        // pass too.
        if (stopAtFirstPenetration) {
            if (!penetrations.isEmpty()) {
                if (!tolerated) return;
                noteToleratedSeen(pair);
                penetrations.clear();
            }
            // The dispatch can list no penetration and still leave a record below the threshold,
            // which counts just the same.
            for (size_t r = firstContact; r < contacts.size(); ++r) {
                if (contacts[r].point.distance >= getPenetrationThreshold()) continue;
                if (!tolerated) {
                    penetrations.pushBack(pair);
                    return;
                }
                noteToleratedSeen(pair);
            }
            if (!penetrations.isEmpty()) return;
            continue;
        }
        // removeAtSwap fills slot p with another entry, so p advances only past an entry that is
        // kept.
        for (i32 p = firstPenetration; p < penetrations.getSize();) {
            if (isTolerated(penetrations[p])) {
                addToleratedSeen(penetrations[p]);
                penetrations.removeAtSwap(p);
            } else {
                ++p;
            }
        }
        // The documented pass lists every pair with a record below the
        // threshold as penetrating, tolerated or not; here a tolerated pair
        // is only noted as seen, its records of negative distance being the
        // contacts that the resolver pushes apart. Listed, a pair that
        // bisection could not separate would send the recovery back to it
        // in every step, and with the list never empty no tolerated pair
        // would ever be dropped.
        if (!anyDeeper(contacts, firstContact, getPenetrationThreshold())) continue;
        // The pair may already have been noted by the loop above or listed by the dispatch, so
        // both branches check before adding.
        if (tolerated)
            noteToleratedSeen(pair);
        else if (!containsPair(penetrations, pair))
            penetrations.pushBack(pair);
    }
}

// Narrows a full broadphase to the body's pairs. Only penetrations the dispatch itself reports are
// listed: records are not compared with the threshold, and toleration plays no part.
void CollisionDetector::detectBody(CollisionBody* body, CollidablePairList& penetrations, ContactListVector& contacts,
                                   CollidablePairList& phantoms) {
    if (m_active.isEmpty()) return;
    fullBroadphase();
    m_bodyPairs.clear();
    for (const CollidablePair& pair : m_broadphasePairs)
        if (belongsTo(pair.first, body) || belongsTo(pair.second, body)) m_bodyPairs.pushBack(pair);
    if (m_bodyPairs.isEmpty()) return;
    beginNarrowphase();
    for (const CollidablePair& pair : m_bodyPairs)
        narrowphaseDispatch(pair.first, pair.second, penetrations, phantoms, contacts);
}

// Unlike narrowphase, this lists tolerated pairs as penetrating too; toleration only takes part in
// looking up and keeping remembered results.
void CollisionDetector::dispatchMarkingPenetrations(CollidablePairList& penetrations, CollidablePairList& phantoms,
                                                    ContactListVector& contacts, QueryMemory* memory) {
    for (const CollidablePair& pair : m_broadphasePairs) {
        const size_t firstContact = contacts.size();
        const bool tolerated = memory && isTolerated(pair);
        if (const QueryMemory::Found* found = memory ? memory->find(pair, tolerated) : nullptr) {
            memory->replay(*found, contacts, penetrations, phantoms);
        } else {
            const i32 firstPenetration = penetrations.getSize();
            const i32 firstPhantom = phantoms.getSize();
            narrowphaseDispatch(pair.first, pair.second, penetrations, phantoms, contacts);
            // What is kept is the dispatch's own output, from the start counts on. The threshold
            // check comes later and is made again for a replayed result.
            if (memory)
                memory->keep(pair, tolerated, contacts, firstContact, penetrations, firstPenetration, phantoms,
                             firstPhantom);
        }
        if (anyDeeper(contacts, firstContact, getPenetrationThreshold()) && !containsPair(penetrations, pair))
            penetrations.pushBack(pair);
    }
}

// subsetSweep reuses the active intervals as the last full sweep ordered them, so a fullBroadphase
// must have come before. It also appends to the pair list without emptying it, hence the clear
// here.
void CollisionDetector::query(const PhysicsArray<CollisionBody*>& bodies, CollidablePairList& penetrations,
                              ContactListVector& contacts, CollidablePairList& phantoms) {
    if (m_active.isEmpty()) return;
    m_broadphasePairs.clear();
    m_queryCollidables.clear();
    for (CollisionBody* body : bodies) body->collectPrimitives(m_queryCollidables);
    subsetSweep(m_queryCollidables);
    beginNarrowphase();
    dispatchMarkingPenetrations(penetrations, phantoms, contacts, m_rememberQueries ? &m_queryMemory : nullptr);
}

void CollisionDetector::rememberQueries(bool on) {
    m_rememberQueries = on;
    m_queryMemory.clear();
    // A run number that wraps to 0 becomes 1, so no run started here is numbered 0.
    if (on && ++m_queryRun == 0) m_queryRun = 1;
}

// Works without a sweep: primitives are tried two by two, so bodies of 2 and 3 give 6 tests.
// Nothing has compared their world boxes yet, which is why pairFilter is used and not
// boxesPairFilter. The caller gets only the flag and the contacts.
void CollisionDetector::collideBodies(CollisionBody* a, CollisionBody* b, bool* penetrating, ContactListVector& contacts) {
    *penetrating = false;
    if (m_active.isEmpty()) return;
    m_broadphasePairs.clear();
    for (Primitive* x : a->primitives) {
        for (Primitive* y : b->primitives) {
            if (!pairFilter(x, y)) continue;
            const CollidablePair pair = orderedPair(x, y);
            if (!isExcluded(pair)) m_broadphasePairs.pushBack(pair);
        }
    }
    if (m_broadphasePairs.isEmpty()) return;
    beginNarrowphase();
    m_probePenetrations.clear();
    m_probePhantoms.clear();
    dispatchMarkingPenetrations(m_probePenetrations, m_probePhantoms, contacts, nullptr);
    *penetrating = !m_probePenetrations.isEmpty();
}
