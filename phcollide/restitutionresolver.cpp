// Restitution impulses along the normal (option 1) and with friction from
// the contact's inverse point-response matrix (option 2).
#include <bit>
#include <cmath>

#include "phbase/math/transformlanes.h"
#include "phcollide/collisionbody.h"
#include "phcollide/contactresolver.h"
#include "phcollide/primitive.h"

namespace {

// n . ((Iinv (r x n)) x r) of one body at the contact, in lanes formed as
// the vector operations form it.
f32 angularTerm(const CollisionBody* body, Lanes point, Lanes n) {
    const Lanes r = point - lanesOf(body->position);
    return dotLanes(n, crossLanes(transformLanes(body->inverseInertiaWorld, crossLanes(r, n)), r));
}

// x where keep holds and +0 elsewhere, by a mask rather than a branch.
f32 keptIf(bool keep, f32 x) { return std::bit_cast<f32>(std::bit_cast<u32>(x) & (0u - static_cast<u32>(keep))); }

// The point response of one body at the contact as columns of lanes; +0 for
// a body that takes no impulse.
void pointResponse(const CollisionBody* body, Lanes point, Lanes columns[3]) {
    if (body->takesImpulses())
        body->getPointResponseLanes(point, columns);
    else
        columns[0] = columns[1] = columns[2] = splat(0.0f);
}

// The length of v's part across the normal n.
f32 lengthAcross(Lanes v, Lanes n) {
    const Lanes across = v - n * splat(dotLanes(v, n));
    return std::sqrt(dotLanes(across, across));
}

}  // namespace

void RestitutionResolver::resolve(ContactListVector& records) {
    holdAtLeast(m_denominators, records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const ContactList& record = records[i];
        const CollisionBody* a = record.first->body;
        const CollisionBody* b = record.second->body;
        const Lanes p = lanesOf(record.point.position);
        const Lanes n = lanesOf(record.point.normal);
        // The documented denominator sums both bodies' terms whatever their
        // flags; here a body that takes no impulse adds nothing (its terms
        // are worked out and masked to +0): counted with its mass, a pinned
        // or sleeping body halved the impulse its partner needed.
        const bool aTakes = a->takesImpulses();
        const bool bTakes = b->takesImpulses();
        m_denominators[i] = keptIf(aTakes, a->inverseMass) + keptIf(bTakes, b->inverseMass) +
                            keptIf(aTakes, angularTerm(a, p, n)) + keptIf(bTakes, angularTerm(b, p, n));
    }
    ImpulseResolver::resolve(records);
}

Lanes RestitutionResolver::computeImpulse(const ContactList& record, const ImpulseIterationState& state) {
    const ContactPoint& c = record.point;
    const f32 e = state.overBudget ? 0.01f : restitutionOf(record, state.relativeNormalVelocity);
    const f32 j = -(1.0f + e) * state.relativeNormalVelocity / m_denominators[record.index];
    return lanesOf(c.normal) * splat(j);
}

void CachedRestitutionResolver::resolve(ContactListVector& records) {
    holdAtLeast(m_inverseResponses, records.size());
    holdAtLeast(m_responses, records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const ContactList& record = records[i];
        const Lanes p = lanesOf(record.point.position);
        Lanes ka[3], kb[3];
        pointResponse(record.first->body, p, ka);
        pointResponse(record.second->body, p, kb);
        Matrix3& k = m_inverseResponses[i];
        for (int col = 0; col < 3; ++col) {
            const Lanes sum = ka[col] + kb[col];
            k.col[col] = vectorOf(sum);
            // Summed from zero, a zero of either sign comes out positive:
            // the same sum, to the bit, as adding each movable body's
            // response to zero in turn.
            m_responses[i].col[col] = vectorOf(splat(0.0f) + sum);
        }
        k.invert();
    }
    RestitutionResolver::resolve(records);
}

f32 CachedRestitutionResolver::frictionOf(const ContactPoint& point) const {
    return std::sqrt(point.frictionA * point.frictionB);
}

Lanes CachedRestitutionResolver::computeImpulse(const ContactList& record, const ImpulseIterationState& state) {
    const ContactPoint& c = record.point;
    const Lanes n = lanesOf(c.normal);
    const f32 mu = frictionOf(c);
    const f32 bounce = 1.0f + (state.overBudget ? 0.0f : restitutionOf(record, state.relativeNormalVelocity));
    // The normal impulse that stops the approach, and the impulse that stops
    // all relative motion.
    const f32 jn = -state.relativeNormalVelocity / m_denominators[record.index];
    const Lanes p0 = n * splat(jn);
    const Lanes ps = transformLanes(m_inverseResponses[record.index], -lanesOf(state.relativeVelocity));
    const Lanes pt = ps - p0;
    const Lanes p = p0 * splat(bounce) + pt;
    // Outside the friction cone the tangential part slides.
    f32 s = 1.0f;
    if (mu * dotLanes(p, n) < lengthAcross(p, n))
        s = (bounce * jn * mu) / (lengthAcross(ps, n) - mu * dotLanes(pt, n));
    return p0 * splat(bounce) + pt * splat(s);
}
