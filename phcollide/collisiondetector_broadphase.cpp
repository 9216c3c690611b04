// Sweep and prune: each collidable list's world boxes projected on one axis
// and sorted; the active intervals are swept against all three lists.
#include <algorithm>
#include <cmath>

#include "phbase/math/lanes.h"
#include "phcollide/collisionbody.h"
#include "phcollide/collisiondetector.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/obb.h"
#include "phcollide/obboverlap.h"

namespace {

// Ascending by lo. A body with a position that is not a number gives NaN
// ends; they sort last, so the order stays a strict weak order.
bool lowerStart(const SweepInterval& a, const SweepInterval& b) {
    if (std::isnan(a.lo)) return false;
    if (std::isnan(b.lo)) return true;
    return a.lo < b.lo;
}

void sortIntervals(SweepIntervalList& intervals) { std::sort(intervals.begin(), intervals.end(), lowerStart); }

// Touching boxes overlap. The three axes are compared at once, without a
// branch per axis: most boxes tried here are parted by one of them, which
// one the sweep cannot foresee.
bool boxesOverlap(const Aabb& a, const Aabb& b) {
    const LaneMask overlap =
        (loadLanes(&a.min.x) <= loadLanes(&b.max.x)) & (loadLanes(&a.max.x) >= loadLanes(&b.min.x));
    return (laneBits(overlap) & 7u) == 7u;
}

// Whether the oriented boxes of two convex geometries are apart.
bool orientedBoxesApart(Primitive* a, Primitive* b, f32 tolerance) {
    GeometryPrimitive* ga = static_cast<GeometryPrimitive*>(a);
    GeometryPrimitive* gb = static_cast<GeometryPrimitive*>(b);
    if (!ga->obb || !gb->obb) return false;
    ga->updateWorldTransform();
    gb->updateWorldTransform();
    return ObbOverlap::disjointPlaced(ga->getWorldToObb(), gb->worldTransform, gb->obb->transform,
                                      ga->obb->halfExtents, gb->obb->halfExtents, tolerance);
}

// Skips the entries that end before lo; they end before every later
// interval too.
size_t skipEnded(const SweepIntervalList& list, size_t cursor, f32 lo) {
    while (cursor < list.size() && list[cursor].hi < lo) ++cursor;
    return cursor;
}

}  // namespace

void CollisionDetector::buildIntervals(SweepIntervalList& intervals, const CollidableList& collidables) const {
    intervals.resize(static_cast<size_t>(collidables.getSize()));
    for (i32 i = 0; i < collidables.getSize(); ++i) {
        Primitive* x = collidables[i];
        intervals[i] = {dot(m_sweepAxis, x->worldAabb.min), dot(m_sweepAxis, x->worldAabb.max), x, x->worldAabb};
    }
}

void CollisionDetector::rebuildFixedIntervals() {
    buildIntervals(m_fixedIntervals, m_fixed);
    sortIntervals(m_fixedIntervals);
    m_fixedIntervalsValid = true;
    m_inactiveIntervalsStale = true;
}

void CollisionDetector::refreshInactiveIntervals() {
    if (!m_inactiveIntervalsStale) return;
    buildIntervals(m_inactiveIntervals, m_inactive);
    sortIntervals(m_inactiveIntervals);
    m_inactiveIntervalsStale = false;
}

void CollisionDetector::fullBroadphase() {
    m_broadphasePairs.clear();
    if (!m_fixedIntervalsValid) rebuildFixedIntervals();
    sweep();
}

void CollisionDetector::sweep() {
    buildIntervals(m_activeIntervals, m_active);
    sortIntervals(m_activeIntervals);
    refreshInactiveIntervals();
    size_t inactive = 0;
    size_t fixed = 0;
    m_candidates.clear();
    for (size_t i = 0; i < m_activeIntervals.size(); ++i) {
        const SweepInterval& s = m_activeIntervals[i];
        proposeOverlapping(s, m_activeIntervals, i + 1);
        sweepResting(s, inactive, fixed);
    }
    addCandidates();
}

void CollisionDetector::proposeOverlapping(const SweepInterval& s, const SweepIntervalList& list, size_t first) {
    // Everything the loop reads is taken out once: the candidates written
    // might alias it for all the compiler knows.
    const SweepInterval* entries = list.data();
    const size_t count = list.size();
    const f32 hi = s.hi;
    Primitive* const collidable = s.collidable;
    const Aabb box = s.box;
    CollidablePair* room = m_candidates.makeRoom(count - first);
    size_t kept = 0;
    for (size_t j = first; j < count && hi >= entries[j].lo; ++j) {
        room[kept] = {collidable, entries[j].collidable};
        kept += boxesOverlap(box, entries[j].box) ? 1 : 0;
    }
    m_candidates.advance(kept);
}

void CollisionDetector::sweepResting(const SweepInterval& s, size_t& inactive, size_t& fixed) {
    // Strictly overlapping only: a moving box that just touches a resting
    // one is not a pair yet. The pairs whose world boxes are apart are
    // dropped here, without a branch: the pair filter takes them as overlapping.
    auto propose = [this, &s](Primitive* resting) {
        m_candidates.add(s.collidable, resting, boxesOverlap(s.collidable->worldAabb, resting->worldAabb));
    };
    inactive = skipEnded(m_inactiveIntervals, inactive, s.lo);
    m_candidates.makeRoom(m_inactiveIntervals.size() - inactive);
    for (size_t k = inactive; k < m_inactiveIntervals.size() && s.hi > m_inactiveIntervals[k].lo; ++k)
        propose(m_inactiveIntervals[k].collidable);
    fixed = skipEnded(m_fixedIntervals, fixed, s.lo);
    m_candidates.makeRoom(m_fixedIntervals.size() - fixed);
    for (size_t k = fixed; k < m_fixedIntervals.size() && s.hi > m_fixedIntervals[k].lo; ++k)
        propose(m_fixedIntervals[k].collidable);
}

void CollisionDetector::subsetSweep(const CollidableList& subset) {
    SweepIntervalList& intervals = m_subsetIntervals;
    buildIntervals(intervals, subset);
    m_subsetMembers.clear();
    for (const Primitive* member : subset)
        if (m_subsetMembers.find(KeyIndex::keyOf(member)) < 0) m_subsetMembers.insert(KeyIndex::keyOf(member), 0);
    sortIntervals(intervals);
    refreshInactiveIntervals();
    // The active intervals stay where the last sweep found them, but their
    // boxes are taken afresh: the bodies queried have moved since.
    for (SweepInterval& a : m_activeIntervals) a.box = a.collidable->worldAabb;
    size_t active = 0;
    size_t inactive = 0;
    size_t fixed = 0;
    auto outsideSubset = [this](const Primitive* x) { return m_subsetMembers.find(KeyIndex::keyOf(x)) < 0; };
    m_candidates.clear();
    for (size_t i = 0; i < intervals.size(); ++i) {
        const SweepInterval& s = intervals[i];
        proposeOverlapping(s, intervals, i + 1);
        active = skipEnded(m_activeIntervals, active, s.lo);
        // The subset's members among the active intervals were paired above.
        const size_t firstActive = m_candidates.size();
        proposeOverlapping(s, m_activeIntervals, active);
        m_candidates.keepFrom(firstActive, outsideSubset);
        sweepResting(s, inactive, fixed);
    }
    addCandidates();
}

void CollisionDetector::addCandidates() {
    for (const CollidablePair& pair : m_candidates) addPair(pair.first, pair.second);
}

bool CollisionDetector::isExcluded(const CollidablePair& pair) const {
    return !m_excludedPairs.empty() && m_excludedPairs.contains(pair.key());
}

void CollisionDetector::addPair(Primitive* a, Primitive* b) {
    if (!boxesPairFilter(a, b)) return;
    const CollidablePair pair = orderedPair(a, b);
    if (!isExcluded(pair)) m_broadphasePairs.pushBack(pair);
}

bool CollisionDetector::groupFilter(u32 groupsA, u32 groupsB) const {
    u32 allowed = 0;
    for (int g = 0; g < 32; ++g)
        if (groupsA & (1u << g)) allowed |= m_groupMasks[g];
    return (allowed & groupsB) != 0;
}

bool CollisionDetector::pairFilter(Primitive* a, Primitive* b) const {
    // The boxes first: most pairs fail there, without a look at their bodies.
    return boxesOverlap(a->worldAabb, b->worldAabb) && boxesPairFilter(a, b);
}

bool CollisionDetector::boxesPairFilter(Primitive* a, Primitive* b) const {
    if (a->body == b->body) return false;
    if (!a->body->isActive() && !b->body->isActive()) return false;
    if (a->typeCode == COLLIDABLE_CXGEOMETRIC && b->typeCode == COLLIDABLE_CXGEOMETRIC &&
        orientedBoxesApart(a, b, m_tolerance))
        return false;
    if (a->collisionGroups != 0 && b->collisionGroups != 0 && !groupFilter(a->collisionGroups, b->collisionGroups))
        return false;
    return m_pairFilterHook ? m_pairFilterHook(a, b) : true;
}

void CollisionDetector::updateActivity(bool reactivate, bool deactivate) {
    // Moves each collidable of from whose body's activity is as given to to.
    auto move = [this](CollidableList& from, CollidableList& to, bool active) {
        for (i32 i = 0; i < from.getSize();) {
            if (from[i]->body->isActive() != active) {
                ++i;
                continue;
            }
            to.pushBack(from[i]);
            from.removeAtSwap(i);
            m_inactiveIntervalsStale = true;
        }
    };
    if (reactivate) move(m_inactive, m_active, true);
    if (deactivate) move(m_active, m_inactive, false);
}
