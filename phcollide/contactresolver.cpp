#include "phcollide/contactresolver.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "phcollide/collisionbody.h"
#include "phcollide/contactbodies.h"
#include "phcollide/contactfill.h"
#include "phcollide/primitive.h"

namespace {

constexpr f32 kApproachSpeed = -0.001f;
// The contacts held together part at this speed at least where they
// overlap (see holdSpeedAt). Left at rest, a body resting on its contacts
// tips into the surface within the step by a hair, as rounding has it, and
// a body found overlapping is moved back in time: a box sliding on the
// ground lost the step's motion, stopped and fell asleep on a slope it
// should slide down.
constexpr f32 kHoldSpeed = 0.001f;

// The least speed a held contact parts at, given its gap: the hold speed
// where the bodies touch or overlap, less as the gap opens, none at the
// touching distance, and past it a closing speed, the hold speed's from
// twice that distance on. A resting body so settles at the touching
// distance. Parted at the hold speed at every gap, a resting box rose until
// its corners lay too far apart to close within the step, fell back onto
// one corner and then the next, and the rocking threw a box it pushed on
// and back: the pair slid with up to 4.5 times the kinetic energy the
// pusher brought and turned with up to 94 times it. (A gap that is not a
// number is held at the hold speed, as every gap was.)
f32 holdSpeedAt(f32 gap, f32 touching) {
    const f32 share = 1.0f - gap / touching;
    return kHoldSpeed * (share < 1.0f ? (share > -1.0f ? share : -1.0f) : 1.0f);
}

CollisionBody* firstBody(const ContactList& record) { return record.first->body; }
CollisionBody* secondBody(const ContactList& record) { return record.second->body; }

ContactBodies bodiesOf(const ContactList& record) {
    return ContactBodies(*firstBody(record), *secondBody(record), record.point.position);
}

using ContactFill::isFinite;

f32 atLeastZero(f32 x) { return x > 0.0f ? x : 0.0f; }

// The speed a contact approaching at normal velocity vn (negative: it
// approaches) may part at: its restitution of the approach less the fall
// of half a step before and after (see restitutionOf), picked by mask
// selects. An impact keeps the impulses it is given (a negative parting
// speed marks it): the holding is for bodies that rest or slide on their
// contacts.
f32 partingSpeed(const ContactPoint& c, f32 vn, f32 fall) {
    const Lanes speed = splat(vn);
    const Lanes bounce = splat(atLeastZero(c.restitutionA * c.restitutionB * (-vn - fall) - fall));
    const Lanes restituted = speed < splat(0.0f) ? bounce : splat(0.0f);
    return (speed < splat(-kImpactSpeed) ? splat(-1.0f) : restituted)[0];
}

// fmaxf(x, floor) and fminf(x, ceiling) for a bound that is a number: the
// plain compare makes the same choice (a bound that is not a number is what
// the masks of maxNumber and minNumber are for, and they lengthened the
// holding's chain from one contact to the next).
f32 atLeast(f32 x, f32 floor) { return x > floor ? x : floor; }
f32 atMost(f32 x, f32 ceiling) { return x < ceiling ? x : ceiling; }

// The part of an impulse across the normal n, given its part along n.
Lanes across(Lanes impulse, Lanes n, f32 alongNormal) { return impulse - n * splat(alongNormal); }

// Whether a contact that took an impulse with these parts along and across
// its normal has friction to give.
bool canGiveFriction(f32 alongNormal, Lanes acrossNormal) {
    return (alongNormal > 0.0f) | (dotLanes(acrossNormal, acrossNormal) != 0.0f);
}

}  // namespace

void ContactResolver::resolveContacts(ContactListVector& records, f32 tolerance) {
    if (records.empty()) return;
    m_lastTolerance = tolerance;
    m_graph.build(records);
    while (m_graph.reorderRecords(m_group)) {
        for (size_t i = 0; i < m_group.size(); ++i) m_group[i].index = static_cast<i32>(i);
        resolve(m_group);
    }
}

void ReflectingResolver::resolve(ContactListVector& records) {
    for (const ContactList& record : records) {
        CollisionBody* a = firstBody(record);
        CollisionBody* b = secondBody(record);
        const bool aFixed = a->isFixed();
        const bool bFixed = b->isFixed();
        auto reflect = [](CollisionBody* body) {
            body->linearVelocity = -body->linearVelocity;
            body->angularVelocity = -body->angularVelocity;
        };
        if (aFixed && !bFixed) {
            reflect(b);
        } else if (!aFixed && bFixed) {
            reflect(a);
        } else if (!aFixed && !bFixed) {
            a->linearVelocity = -a->linearVelocity;
            b->linearVelocity = -b->linearVelocity;
            std::swap(a->angularVelocity, b->angularVelocity);
        }
    }
}

f32 ImpulseResolver::getRelativeNormalVelocity(const ContactList& record, Vector4& out) {
    out = bodiesOf(record).relativeVelocity();
    return dot(record.point.normal, out);
}

f32 ImpulseResolver::applySeparationImpulse(const ContactList& record, f32 tolerance) {
    const f32 depth = -record.point.distance;
    if (!(depth > 0.0f)) return 0.0f;
    const f32 wanted = 10.0f * minNumber(depth, tolerance);
    CollisionBody* a = firstBody(record);
    CollisionBody* b = secondBody(record);
    const Vector4& n = record.point.normal;
    // The push changes the linear velocities only, so it gives them no more
    // than the push speed on top of stopping the centres' own approach: an
    // approach that the spin makes at the contact is the impulses' to stop.
    // Measured at the contact alone, every contact of a spinning body asked
    // for the spin's approach once more and the linear velocities took it
    // each time, which threw bodies out of a walled arena at 20 m/s.
    Vector4 v;
    const f32 atContact = getRelativeNormalVelocity(record, v);
    Vector4 linear;
    if (!a->isFixed()) linear += a->linearVelocity;
    if (!b->isFixed()) linear -= b->linearVelocity;
    const f32 missing = minNumber(wanted - atContact, wanted - minNumber(dot(n, linear), 0.0f));
    if (!(missing > 0.0f)) return 0.0f;
    const f32 share = a->takesImpulses() && b->takesImpulses() ? 0.5f : 1.0f;
    const Vector4 dv = n * (missing * share);
    if (!isFinite(dv)) return 0.0f;
    if (a->takesImpulses()) a->linearVelocity += dv;
    if (b->takesImpulses()) b->linearVelocity -= dv;
    const f32 given = missing * share * (a->takesImpulses() ? a->mass : b->mass);
    return std::isfinite(given) ? given : 0.0f;
}

void ImpulseResolver::resolve(ContactListVector& records) {
    if (records.empty()) return;
    m_impulses.assign(records.size(), Vector4());
    holdAtLeast(m_partingSpeeds, records.size());
    holdAtLeast(m_frictions, records.size());
    m_bodies.clear();
    for (const ContactList& record : records) m_bodies.push_back(bodiesOf(record));
    holdAtLeast(m_fallApproaches, records.size());
    m_holdsContacts = holdsContacts();
    holdAtLeast(m_sleeperDepartures, records.size());
    for (size_t i = 0; i < records.size(); ++i) m_sleeperDepartures[i] = awayFromSleeper(records[i]);
    markPairsApart(records);
    const f32 halfStep = m_stepLength == FLT_MAX ? 0.0f : 0.5f * m_stepLength;
    for (size_t i = 0; i < records.size(); ++i) {
        const ContactList& record = records[i];
        m_frictions[i] = frictionOf(record.point);
        const f32 vn = dotLanes(lanesOf(record.point.normal), m_bodies[i].relativeVelocityLanes());
        // The fall of the first body adds -g . n to the approach, the
        // second's g . n.
        const f32 falls = (secondBody(record)->takesImpulses() ? 1.0f : 0.0f) -
                          (firstBody(record)->takesImpulses() ? 1.0f : 0.0f);
        m_fallApproaches[i] = atLeastZero(halfStep * falls * dot(m_gravity, record.point.normal));
        m_partingSpeeds[i] = partingSpeed(record.point, vn, m_fallApproaches[i]);
        // Marked apart by markPairsApart, the record waits if it bounces off.
        m_waits[i] &= bouncesOff(record.point, vn) ? 1 : 0;
    }
    ImpulseIterationState& s = m_state;
    s.cursor = 0;
    s.count = static_cast<i32>(records.size());
    s.overBudget = false;
    i32 applied = 0;
    // The documented limit is 4 x budget (400) impulses a resolve; here four
    // per contact of a larger group: 400 could not reach every contact of a
    // large group, and of 500 balls side by side landing on the ground, those
    // the impulses did not reach were left falling into it.
    const i32 limit = 4 * std::max(s.budget, s.count);
    while (applied < limit) {
        // Find the next approaching contact, starting at the cursor; the
        // state takes its velocity once it is found.
        ContactList* approaching = nullptr;
        i32 cursor = s.cursor;
        for (i32 examined = 0; examined < s.count && !approaching; ++examined) {
            const size_t i = static_cast<size_t>(cursor);
            ContactList& record = records[i];
            const Lanes v = m_bodies[i].relativeVelocityLanes();
            const f32 vn = dotLanes(lanesOf(record.point.normal), v);
            // On round the group (a select, not a division).
            cursor = cursor + 1 == s.count ? 0 : cursor + 1;
            if (heldLater(i, vn, applied)) continue;
            if (approaches(record, vn)) {
                approaching = &record;
                s.relativeVelocity = vectorOf(v);
                s.relativeNormalVelocity = vn;
            }
        }
        s.cursor = cursor;
        if (!approaching) break;
        s.overBudget = applied > s.budget;
        ++applied;
        const Lanes impulse = computeImpulse(*approaching, s);
        // An impulse that is not finite is not applied (the documented
        // iteration applies every impulse): one degenerate contact must not
        // spoil the bodies' velocities for good.
        if (!allFinite(impulse)) continue;
        const size_t i = static_cast<size_t>(approaching - records.data());
        m_bodies[i].push(impulse);
        m_impulses[i] = vectorOf(lanesOf(m_impulses[i]) + impulse);
    }
    // The documented iteration ends here, with a separation push after each
    // impulse; here the contacts are held together, then pushed apart, then
    // given their friction (see holdContacts and applySeparationImpulse).
    holdContacts<true>(records);
    // The push holds the bodies apart as an impulse would: it counts
    // towards the friction the contact can give.
    for (size_t i = 0; i < records.size(); ++i)
        m_impulses[i] += records[i].point.normal * applySeparationImpulse(records[i], m_lastTolerance);
    holdContacts<false>(records);
    limitSleeperRebounds(records);
}

namespace {

// Neither fixed, awake nor pinned: a body asleep, which takes no impulses.
bool sleeps(const CollisionBody* body) {
    return (body->flags & (CollisionBody::FLAG_FIXED | CollisionBody::FLAG_ACTIVE | CollisionBody::FLAG_PINNED)) == 0;
}

}  // namespace

f32 ImpulseResolver::awayFromSleeper(const ContactList& record) {
    const CollisionBody* a = firstBody(record);
    const CollisionBody* b = secondBody(record);
    // The normal points from the second body towards the first.
    if (sleeps(b) && a->takesImpulses()) return dot(record.point.normal, a->linearVelocity);
    if (sleeps(a) && b->takesImpulses()) return -dot(record.point.normal, b->linearVelocity);
    return FLT_MAX;
}

void ImpulseResolver::limitSleeperRebounds(const ContactListVector& records) {
    for (size_t i = 0; i < records.size(); ++i) {
        const f32 before = m_sleeperDepartures[i];
        if (before == FLT_MAX) continue;
        const ContactList& record = records[i];
        const f32 excess = awayFromSleeper(record) - atLeast(before, kHoldSpeed);
        if (!(excess > 0.0f)) continue;
        CollisionBody* mover = firstBody(record)->takesImpulses() ? firstBody(record) : secondBody(record);
        const f32 sign = mover == firstBody(record) ? 1.0f : -1.0f;
        mover->linearVelocity -= record.point.normal * (sign * excess);
    }
}

f32 ImpulseResolver::restitutionOf(const ContactList& record, f32 vn) const {
    const ContactPoint& c = record.point;
    const f32 e = c.restitutionA * c.restitutionB;
    const f32 fall = m_fallApproaches[static_cast<size_t>(record.index)];
    // The bounce parts at e (u - fall) - fall, u = -vn, and never pulls:
    // the impulse takes (1 + e') u off the approach.
    if (!(fall > 0.0f) || !(vn < 0.0f)) return e;
    return atLeastZero((1.0f + e) * (1.0f + fall / vn) - 1.0f);
}

inline bool ImpulseResolver::heldLater(size_t i, f32 normalVelocity, i32 applied) const {
    return (applied >= m_state.budget) & (normalVelocity > -kImpactSpeed) & (m_frictions[i] > 0.0f);
}

inline bool ImpulseResolver::approaches(const ContactList& record, f32 normalVelocity) const {
    // The documented rule resolves every contact approaching faster than
    // 0.001 m/s, whatever its gap; here a contact still apart that will not
    // close its gap within the step gets no impulse yet: stopped there, a
    // body came to rest hanging in the air as far as the detector's
    // tolerance above what it fell on.
    // An impact that bounces off (see bouncesOff) gets none either while no
    // contact of its pair of bodies touches, though it would close its gap
    // within the step: the step carries the body into what it hits, the
    // recovery moves it back to where the two touch, and the next step
    // resolves the impact there, with every other contact of the pair that
    // closes within the step. Resolved where it was, a ball of restitution 1
    // turned up to 4 cm above the ground it bounced on.
    // (The gap is known long before the velocity, which waits on the
    // impulses given before: a branch on the gap first leaves one branch,
    // not two, to wait on the velocity.)
    const f32 gap = record.point.distance;
    if (!(gap > 0.0f)) return normalVelocity < kApproachSpeed;
    const bool waits = m_waits[static_cast<size_t>(record.index)] != 0;
    return (normalVelocity < kApproachSpeed) & (gap + normalVelocity * m_stepLength < 0.0f) & !waits;
}

void ImpulseResolver::markPairsApart(const ContactListVector& records) {
    holdAtLeast(m_waits, records.size());
    // A resolver used outside a world's step (whose length it is not told)
    // has no recovery to count on: it resolves every impact where it is.
    const f32 touching = m_stepLength == FLT_MAX ? FLT_MAX : touchingDistance(m_lastTolerance);
    // The records of one pair come one after another.
    for (size_t start = 0; start < records.size();) {
        const CollisionBody* a = firstBody(records[start]);
        const CollisionBody* b = secondBody(records[start]);
        f32 nearest = records[start].point.distance;
        size_t end = start + 1;
        for (; end < records.size() && firstBody(records[end]) == a && secondBody(records[end]) == b; ++end)
            nearest = std::fmin(nearest, records[end].point.distance);
        std::fill(m_waits.begin() + static_cast<std::ptrdiff_t>(start),
                  m_waits.begin() + static_cast<std::ptrdiff_t>(end), nearest > touching ? 1 : 0);
        start = end;
    }
}

template <bool normals>
void ImpulseResolver::holdContacts(ContactListVector& records) {
    // The contacts held are the same in every sweep: they are listed once,
    // each index written and kept by moving the count on or not (no branch
    // on the contact's data).
    holdAtLeast(m_held, records.size());
    size_t count = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        m_held[count] = i;
        count += isHeld(records, i, normals);
    }
    if constexpr (normals) {
        // What the normal holding needs of a contact that stays the same in
        // every sweep is worked out once.
        holdAtLeast(m_normalHolds, records.size());
        const f32 touching = touchingDistance(m_lastTolerance);
        for (size_t h = 0; h < count; ++h) {
            const size_t i = m_held[h];
            const Lanes n = lanesOf(records[i].point.normal);
            const f32 slowest = holdSpeedAt(records[i].point.distance, touching);
            m_normalHolds[i] = {slowest, maxNumber(m_partingSpeeds[i], slowest),
                                dotLanes(n, transformLanes(m_responses[i], n))};
        }
    }
    // A few sweeps let the contacts of one body share the holding.
    constexpr int kSweeps = 4;
    for (int sweep = 0; sweep < kSweeps; ++sweep)
        for (size_t h = 0; h < count; ++h) holdContact<normals>(records, m_held[h]);
}

inline bool ImpulseResolver::isHeld(const ContactListVector& records, size_t i, bool normals) const {
    // A contact without friction gets its normals held, and no friction;
    // an impact against a fixed body keeps the impulses it was given: with
    // friction after the push there, a kart coming down on the road as it
    // ran into another at 7 m/s stopped dead and did not hurt it. Where two
    // moving bodies knock together the friction of the impulse they took still slows their
    // slide after the push: without it karts that touched slid on along
    // each other and knocked again, a third more often in a race.
    const bool impact = m_partingSpeeds[i] < 0.0f;
    const bool fixedImpact = impact & (normals | !m_bodies[i].bothTakeImpulses());
    // Without normals a contact changes only the impulse it took itself:
    // one that took none has no friction to give in any sweep.
    const Lanes n = lanesOf(records[i].point.normal);
    const Lanes taken = lanesOf(m_impulses[i]);
    const f32 normalImpulse = dotLanes(taken, n);
    const bool givesFriction = canGiveFriction(normalImpulse, across(taken, n, normalImpulse));
    const bool rubs = m_frictions[i] > 0.0f;
    return (rubs | (normals & m_holdsContacts)) & !fixedImpact & (normals | givesFriction);
}

template <bool normals>
void ImpulseResolver::holdContact(const ContactListVector& records, size_t i) {
    const ContactList& record = records[i];
    const ContactBodies& bodies = m_bodies[i];
    const Lanes n = lanesOf(record.point.normal);
    Lanes taken = lanesOf(m_impulses[i]);
    f32 normalImpulse = dotLanes(taken, n);
    Lanes v{};
    const Matrix3& k = m_responses[i];
    if constexpr (normals) {
        v = bodies.relativeVelocityLanes();
        const f32 vn = dotLanes(n, v);
        // A contact that took no impulse and does not approach is left as it
        // is. The others part at the hold speed for their gap at least (see
        // holdSpeedAt), and no faster than their restitution (or that speed)
        // lets them; within that a contact is left as it is. (Two branches: the impulse taken is
        // known long before the velocity the contact before leaves, so the
        // first is settled early, and the second, waiting on that velocity,
        // is taken only by contacts that took no impulse, whose answers it
        // then predicts apart from the others'.)
        if (normalImpulse > 0.0f || approaches(record, vn)) {
            const NormalHold& hold = m_normalHolds[i];
            // (The fastest is a number: the hold speed for the gap where the
            // parting speed is not.)
            const f32 goal = atMost(atLeast(vn, hold.slowest), hold.fastest);
            const f32 denominator = hold.response;
            if ((goal != vn) & (denominator > 0.0f)) {
                // A contact gives back no more than it took: it never pulls.
                // (fmaxf(0, x) as a select: of zeros, x's is kept.)
                const f32 unclamped = normalImpulse + (goal - vn) / denominator;
                const f32 next = unclamped >= 0.0f ? unclamped : 0.0f;
                const Lanes j = n * splat(next - normalImpulse);
                if (allFinite(j)) {
                    v = bodies.pushAndMeasure(j);
                    taken += j;
                    m_impulses[i] = vectorOf(taken);
                    normalImpulse = next;
                }
            }
        }
    }
    const Lanes tangential = across(taken, n, normalImpulse);
    if (!canGiveFriction(normalImpulse, tangential)) return;
    // The friction pass needs the velocity only for a contact it acts on.
    if constexpr (!normals) v = bodies.relativeVelocityLanes();
    // The impulse along the slide that stops it, kept within the friction
    // cone of the impulse taken so far. (Each sum, root and quotient is
    // worked out in all lanes: every step on the chain from the velocity to
    // the push takes it whole, with no broadcast from one lane.)
    Lanes wanted = tangential;
    const Lanes slide = v - n * dotSplat(n, v);
    const Lanes speed = sqrtLanes(dotSplat(slide, slide));
    if (speed[0] > 1e-6f) {
        const Lanes t = slide * (splat(1.0f) / speed);
        const Lanes denominator = dotSplat(t, transformLanes(k, t));
        if (denominator[0] > 0.0f) wanted += t * (-speed / denominator);
    }
    const Lanes cap = splat(m_frictions[i] * atLeast(normalImpulse, 0.0f));
    const Lanes wantedLength = sqrtLanes(dotSplat(wanted, wanted));
    // Scaled back to the cone where it lies outside, and by 1 (which keeps
    // every bit) where it lies within: a select, not a branch on how the
    // contact slides.
    wanted *= wantedLength > cap ? cap / wantedLength : splat(1.0f);
    const Lanes extra = wanted - tangential;
    if (!allFinite(extra)) return;
    bodies.push(extra);
    m_impulses[i] = vectorOf(taken + extra);
}
