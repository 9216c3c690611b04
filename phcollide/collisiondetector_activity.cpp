// Sleeping and waking: contact pairs of deactivated bodies are kept so that
// a body knocked awake wakes the sleeping neighbours it touches and those
// resting on them.
#include "phcollide/collisiondetector.h"

#include <cmath>

#include "phcollide/collisionbody.h"
#include "phcollide/primitive.h"
#include "phcollide/supportregion.h"

namespace {

// Neither fixed, active nor pinned: a sleeping body that can be woken.
bool isAsleep(const CollisionBody* body) {
    return (body->flags & (CollisionBody::FLAG_FIXED | CollisionBody::FLAG_ACTIVE | CollisionBody::FLAG_PINNED)) == 0;
}

// Faster than a body resting or sliding slowly on another ever moves at their
// contact: a resting body carries a step of gravity (0.2 m/s at 50 steps a
// second) into every contact.
constexpr f32 kWakingSpeed = 0.5f;
// A push across gravity slower than this is the drift of bodies at rest, well
// under the slowest a body moves and stays awake (1 cm in 0.2 s).
constexpr f32 kPushSpeed = 0.02f;
// A body lying on a sleeping one pushes across gravity with its centre
// faster than this only when it slides along it: one rocking to rest on a
// heap moves its centre more slowly. (Counted from 0.02 m/s, or from how
// its corners move, heaps of 200 boxes woke again and again, and some
// never slept.)
constexpr f32 kSlidingSpeed = 0.15f;

// A record's normal within this angle of straight up (its cosine) holds the
// body above up against gravity.
constexpr f32 kSupportCosine = 0.5f;
// Contacts nearer than this (a fraction of the collision tolerance) hold a
// body up; the line of gravity through its centre must pass no farther than
// the margin (a fraction too) outside the region they span.
constexpr f32 kSupportGap = 0.1f;
constexpr f32 kSupportMargin = 0.02f;

// How far the record's normal (from the second body towards the first)
// points up: 1 when straight up.
f32 upwards(const ContactList& record, const Vector4& gravity) {
    const f32 g2 = dot(gravity, gravity);
    return g2 > 0.0f ? -dot(record.point.normal, gravity) / std::sqrt(g2) : 0.0f;
}

enum class Disturbance { NONE, KNOCK, PUSH };

// How the awake side of the record comes at the sleeping body. The
// documented rule wakes a sleeper at every contact; here one is woken by a
// knock faster than the waking speed, or by a slower push across gravity
// (where its support does not hold it) in the step before it arrives or in
// the step in which it does, whose impulses would stop the pusher against it
// as against a wall. (The resolver decides on the velocity it finds after
// the step's other contacts; woken only by a push that closed the gap
// within one step as measured here, a sleeper stayed a wall to a slider
// whose gap was a whole number of steps of travel, rounding deciding.)
// Woken by every touch, a heap that fell asleep body by body woke whole
// whenever one of its bodies still rocking on top touched the rest, and
// never slept; held against every approach slower than the waking speed
// (or every push slower than 0.15 m/s), a sleeper stopped a box sliding
// into it dead, and the momentum was lost. Woken before the push arrived,
// it was found still and slept again as it was pushed.
Disturbance disturbance(const ContactList& record, const CollisionBody* awake, const Vector4& gravity,
                        f32 stepLength) {
    Vector4 v;
    awake->getPointVelocity(v, record.point.position);
    // The normal points from the second body towards the first.
    const Vector4& n = record.point.normal;
    const f32 along = dot(n, v);
    const f32 approach = awake == record.first->body ? -along : along;
    if (approach > kWakingSpeed) return Disturbance::KNOCK;
    const f32 up = upwards(record, gravity);
    const f32 across = approach * std::sqrt(std::fmax(1.0f - up * up, 0.0f));
    const bool reaches = record.point.distance <= 2.0f * approach * stepLength;
    return across > kPushSpeed && reaches ? Disturbance::PUSH : Disturbance::NONE;
}

// How fast the awake body's centre comes at the record's other body across
// gravity.
f32 centreAcross(const ContactList& record, const CollisionBody* awake, const Vector4& gravity) {
    const f32 along = dot(record.point.normal, awake->linearVelocity);
    const f32 approach = awake == record.first->body ? -along : along;
    const f32 up = upwards(record, gravity);
    return approach * std::sqrt(std::fmax(1.0f - up * up, 0.0f));
}

// Whether the record's awake, moving body holds its sleeping body up.
bool supportsSleeper(const ContactList& record, const Vector4& gravity) {
    const CollisionBody* first = record.first->body;
    const CollisionBody* second = record.second->body;
    const bool firstSleeps = isAsleep(first);
    const CollisionBody* below = firstSleeps ? second : first;
    if (firstSleeps == isAsleep(second) || !below->isActive() || below->isFixed()) return false;
    const f32 up = upwards(record, gravity);
    return (firstSleeps ? up : -up) > kSupportCosine;
}

// The record's awake, moving body when its sleeping body holds it up; null
// otherwise.
const CollisionBody* restingOnSleeper(const ContactList& record, const Vector4& gravity) {
    const CollisionBody* first = record.first->body;
    const CollisionBody* second = record.second->body;
    const bool firstSleeps = isAsleep(first);
    const CollisionBody* above = firstSleeps ? second : first;
    if (firstSleeps == isAsleep(second) || !above->isActive()) return nullptr;
    const f32 up = upwards(record, gravity);
    return (firstSleeps ? -up : up) > kSupportCosine ? above : nullptr;
}

}  // namespace

void CollisionDetector::wakeUnsupported() {
    // The documented rule wakes a sleeper only at a contact; here one whose
    // support moves away is woken as well: a box that fell asleep on a
    // leaning column stayed asleep up in the air when the column fell from
    // under it, since nothing came at it. A pair is followed from the pass
    // in which the moving body held the sleeper up until the broadphase no
    // longer proposes it (the two are apart by more than the tolerance), or
    // either body's state changes. (The pairs are compared pass with pass:
    // the recovery's query leaves out the sleepers' records.)
    m_heldSupports.clear();
    if (!m_supports.isEmpty()) {
        m_touching.clear();
        for (const CollidablePair& pair : m_broadphasePairs) m_touching.insert(pair);
        for (const CollidablePair& pair : m_supports) {
            const bool firstSleeps = isAsleep(pair.first->body);
            CollisionBody* sleeper = firstSleeps ? pair.first->body : pair.second->body;
            const CollisionBody* support = firstSleeps ? pair.second->body : pair.first->body;
            // A support that fell asleep as well leaves the pair to the
            // sleeping pairs.
            if (!isAsleep(sleeper) || !support->isActive()) continue;
            // Woken as the world wakes a body, which tests it for stillness
            // from where it wakes: tested against where it fell asleep, it
            // slept again in the air if the test came before it had fallen
            // 1 cm.
            if (m_touching.contains(pair))
                m_heldSupports.pushBack(pair);
            else
                sleeper->setActive(true, true);
        }
    }
    m_supports.clear();
    for (const CollidablePair& pair : m_heldSupports) m_supports.pushBack(pair);
    for (const ContactList& record : m_contactRecords) {
        if (!supportsSleeper(record, m_gravity)) continue;
        const CollidablePair pair{record.first, record.second};
        bool followed = false;
        for (const CollidablePair& other : m_supports) followed = followed || other.matches(pair);
        if (!followed) m_supports.pushBack(pair);
    }
}

void CollisionDetector::indexRecordsByBody() {
    // Counted into place rather than sorted: each body's positions keep the
    // record order without a comparison whose answer cannot be foreseen.
    m_bodyGroups.clear();
    m_bodyGroupStarts.assign(1, 0);
    m_groupScratch.clear();
    auto count = [this](const CollisionBody* body, u32 record) {
        const i64 key = KeyIndex::keyOf(body);
        i32 group = m_bodyGroups.find(key);
        if (group < 0) {
            group = static_cast<i32>(m_bodyGroupStarts.size()) - 1;
            m_bodyGroups.insert(key, group);
            m_bodyGroupStarts.push_back(0);
        }
        ++m_bodyGroupStarts[static_cast<size_t>(group) + 1];
        m_groupScratch.push_back({static_cast<u32>(group), record});
    };
    for (u32 i = 0; i < m_contactRecords.size(); ++i) {
        const CollisionBody* first = m_contactRecords[i].first->body;
        const CollisionBody* second = m_contactRecords[i].second->body;
        count(first, i);
        if (second != first) count(second, i);
    }
    for (size_t g = 1; g < m_bodyGroupStarts.size(); ++g) m_bodyGroupStarts[g] += m_bodyGroupStarts[g - 1];
    // Each group's start serves as its next free position while the
    // positions are placed, and so ends at the next group's start: one step
    // back then restores the starts.
    std::vector<u32>& next = m_bodyGroupStarts;
    m_recordsByBody.resize(m_groupScratch.size());
    for (const GroupedRecord& grouped : m_groupScratch) m_recordsByBody[next[grouped.group]++] = grouped.record;
    for (size_t g = next.size() - 1; g > 0; --g) next[g] = next[g - 1];
    next[0] = 0;
    m_recordsByBodyValid = true;
}

template <class Visit>
void CollisionDetector::visitRecordsOf(const CollisionBody* body, Visit visit) {
    if (!m_recordsByBodyValid) indexRecordsByBody();
    const i32 group = m_bodyGroups.find(KeyIndex::keyOf(body));
    if (group < 0) return;
    const size_t to = m_bodyGroupStarts[static_cast<size_t>(group) + 1];
    for (size_t at = m_bodyGroupStarts[static_cast<size_t>(group)]; at < to; ++at)
        if (!visit(m_contactRecords[m_recordsByBody[at]])) return;
}

bool CollisionDetector::restsOnSleeper(const CollisionBody* body, const CollisionBody* sleeping) {
    bool rests = false;
    visitRecordsOf(body, [&](const ContactList& record) {
        const bool first = record.first->body == body;
        const CollisionBody* other = first ? record.second->body : record.first->body;
        const f32 up = upwards(record, m_gravity);
        rests = (other == sleeping || isAsleep(other)) && (first ? up : -up) > kSupportCosine;
        return !rests;
    });
    return rests;
}

bool CollisionDetector::canHold(const CollisionBody* body) {
    const f32 g2 = dot(m_gravity, m_gravity);
    if (!(g2 > 0.0f)) return true;
    const Vector4 up = m_gravity * (-1.0f / std::sqrt(g2));
    // Two axes across gravity.
    const Vector4 side = std::fabs(up.x) < 0.57f ? cross(up, Vector4(1, 0, 0)) : cross(up, Vector4(0, 1, 0));
    const Vector4 across = side * (1.0f / length(side));
    const Vector4 across2 = cross(up, across);
    const auto seen = [&](const Vector4& p) { return SupportRegion::Point{dot(p, across), dot(p, across2)}; };
    const f32 touching = kSupportGap * m_tolerance;
    m_supportPoints.clear();
    bool fromSide = false;
    visitRecordsOf(body, [&](const ContactList& record) {
        if (record.point.distance > touching) return true;
        // The normal points from the second body towards the first.
        const f32 along = dot(record.point.normal, up);
        fromSide = (record.first->body == body ? along : -along) <= kSupportCosine;
        m_supportPoints.push_back(seen(record.point.position));
        return !fromSide;
    });
    return fromSide || SupportRegion::reaches(m_supportPoints, seen(body->position), kSupportMargin * m_tolerance);
}

bool CollisionDetector::contactsLetSleep(const CollisionBody* body) { return canHold(body) && !isComeAt(body); }

bool CollisionDetector::isComeAt(const CollisionBody* body) {
    bool comeAt = false;
    visitRecordsOf(body, [&](const ContactList& record) {
        const CollisionBody* other = record.first->body == body ? record.second->body : record.first->body;
        if (!other->isActive()) return true;
        const Disturbance d = disturbance(record, other, m_gravity, m_stepLength);
        comeAt = d == Disturbance::KNOCK ||
                 (d == Disturbance::PUSH && pushWakes(record, other, restsOnSleeper(other, body)));
        return !comeAt;
    });
    return comeAt;
}

void CollisionDetector::onBodyDeactivated(CollisionBody* body) {
    if (!m_deactivatedBodies.contains(body)) m_deactivatedBodies.pushBack(body);
    if (!m_recordsByBodyValid) indexRecordsByBody();
    m_sleepingScratch.clear();
    CollidablePair last{nullptr, nullptr};
    visitRecordsOf(body, [&](const ContactList& record) {
        const CollisionBody* first = record.first->body;
        const CollisionBody* second = record.second->body;
        if (first == body ? second->isActive() : first->isActive()) return true;
        const CollidablePair pair{record.first, record.second};
        if (last.matches(pair)) return true;
        bool seen = false;
        for (const CollidablePair& other : m_sleepingScratch) seen = seen || other.matches(pair);
        if (seen) return true;
        m_sleepingPairs.pushBack(pair);
        m_sleepingScratch.pushBack(pair);
        last = pair;
        return true;
    });
}

void CollisionDetector::releaseSleepingPairs(CollisionBody* body, PhysicsArray<CollisionBody*>* partners) {
    for (i32 i = 0; i < m_sleepingPairs.getSize();) {
        const CollidablePair pair = m_sleepingPairs[i];
        CollisionBody* a = pair.first->body;
        CollisionBody* b = pair.second->body;
        if (a != body && b != body) {
            ++i;
            continue;
        }
        m_sleepingPairs.removeAtSwap(i);
        for (Primitive* x : a->primitives)
            for (Primitive* y : b->primitives) m_broadphasePairs.pushBack(orderedPair(x, y));
        CollisionBody* partner = a == body ? b : a;
        if (partners && isAsleep(partner)) partners->pushBack(partner);
    }
}

void CollisionDetector::wakeBody(CollisionBody* body) {
    // The documented rule wakes every sleeping neighbour of a woken body, and
    // theirs in turn, so that a chain of sleeping neighbours wakes as a
    // whole. Here a woken body wakes the sleepers it touches, and past them
    // only the sleepers that rest on a woken one (their centre lies within
    // the support angle of straight up from its centre), and theirs,
    // on up; the others stay asleep, their pairs with the woken bodies
    // measured in this pass, and wake as any sleeper wakes, when a body comes
    // at it or its support moves away. Woken whole, a pile of 200 boxes that
    // fell asleep body by body woke at every slow touch of a box still
    // creeping at its edge, 100 boxes at a time every 0.2 s, and after 10 s
    // half of it was still awake.
    // Without gravity nothing rests on anything, and the chain wakes whole.
    const f32 g2 = dot(m_gravity, m_gravity);
    const Vector4 up = g2 > 0.0f ? m_gravity * (-1.0f / std::sqrt(g2)) : Vector4();
    const auto wake = [this, g2, &up](const auto& self, CollisionBody* woken, bool touched) -> void {
        woken->setActive(true, false);
        if (!m_wokenBodies.contains(woken)) m_wokenBodies.pushBack(woken);
        PhysicsArray<CollisionBody*> partners;
        releaseSleepingPairs(woken, &partners);
        for (CollisionBody* partner : partners) {
            const Vector4 apart = partner->position - woken->position;
            const bool restsOn = g2 == 0.0f || dot(apart, up) > kSupportCosine * length(apart);
            if (touched || restsOn) self(self, partner, false);
        }
    };
    wake(wake, body, true);
}

void CollisionDetector::wakePushed(CollisionBody* body) {
    // The documented rule wakes a body with every sleeping body it touches;
    // one pushed slowly wakes alone: its neighbours stay asleep until it
    // comes at them in turn or moves from under them. Woken whole by a slow
    // push from a body settling at their side, heaps of 200 boxes woke again
    // and again and some never slept. It is woken as the world wakes a body
    // (told the world, it is tested for stillness from where it is pushed):
    // tested against where it fell asleep, it slept again in the middle of
    // the push, and its share of the momentum was lost.
    releaseSleepingPairs(body, nullptr);
    body->setActive(true, true);
    if (!m_wokenBodies.contains(body)) m_wokenBodies.pushBack(body);
}

void CollisionDetector::onBodyActivated(CollisionBody* body) {
    wakeBody(body);
    updateActivity(true, false);
}

bool CollisionDetector::pushWakes(const ContactList& record, const CollisionBody* awake, bool onSleepers) const {
    return !onSleepers || centreAcross(record, awake, m_gravity) > kSlidingSpeed;
}

void CollisionDetector::wakeContactBodies(ContactListVector& contacts) {
    // A moving body that a sleeping one holds up may be rocking to rest on a
    // heap: its pushes wake only when it slides.
    m_onSleepers.clear();
    for (const ContactList& record : contacts) {
        const CollisionBody* above = restingOnSleeper(record, m_gravity);
        if (above && m_onSleepers.find(KeyIndex::keyOf(above)) < 0) m_onSleepers.insert(KeyIndex::keyOf(above), 0);
    }
    for (const ContactList& record : contacts) {
        CollisionBody* first = record.first->body;
        CollisionBody* second = record.second->body;
        CollisionBody* sleeper = isAsleep(first) ? first : isAsleep(second) ? second : nullptr;
        if (!sleeper) continue;
        const CollisionBody* awake = sleeper == first ? second : first;
        const Disturbance d = disturbance(record, awake, m_gravity, m_stepLength);
        if (d == Disturbance::KNOCK) wakeBody(sleeper);
        if (d == Disturbance::PUSH && pushWakes(record, awake, m_onSleepers.find(KeyIndex::keyOf(awake)) >= 0))
            wakePushed(sleeper);
    }
    bool deactivate = false;
    for (CollisionBody* body : m_deactivatedBodies) deactivate = deactivate || !body->isActive();
    bool reactivate = false;
    for (CollisionBody* body : m_wokenBodies) reactivate = reactivate || body->isActive();
    m_deactivatedBodies.clear();
    m_wokenBodies.clear();
    updateActivity(reactivate, deactivate);
}
