#pragma once
// The two bodies of a contact as the impulse resolvers use them. The
// bodies' positions and flags stay as they are while a group is resolved,
// so each contact's lever arms, and whether each body moves and takes
// impulses, are found once; the velocity at the contact and an impulse then
// come out without a branch on the bodies, in the same floats as the
// scalar forms.
#include "phbase/math/transformlanes.h"
#include "phcollide/collisionbody.h"

class ContactBodies {
public:
    // The bodies a and b of a contact at point.
    ContactBodies(CollisionBody& a, CollisionBody& b, const Vector4& point)
        : m_a(&a),
          m_b(&b),
          m_armA(lanesOf(point) - lanesOf(a.position)),
          m_armB(lanesOf(point) - lanesOf(b.position)),
          m_movesA(allLanesIf(!m_a->isFixed())),
          m_movesB(allLanesIf(!m_b->isFixed())),
          m_takesA(allLanesIf(m_a->takesImpulses()) & kXyz),
          m_takesB(allLanesIf(m_b->takesImpulses()) & kXyz) {}

    // Whether neither body is fixed, pinned or asleep.
    bool bothTakeImpulses() const { return (m_takesA[0] & m_takesB[0]) != 0; }

    // The first body's point velocity less the second's; a fixed body
    // counts as still.
    Lanes relativeVelocityLanes() const {
        return pointVelocity(*m_a, m_armA, m_movesA) - pointVelocity(*m_b, m_armB, m_movesB);
    }
    Vector4 relativeVelocity() const { return vectorOf(relativeVelocityLanes()); }
    // +j to the first body, -j to the second, at the contact; a body that
    // takes no impulses keeps its velocities. This is the resolvers'
    // ContactResolver::applyImpulse (impulse, record), kept with the bodies
    // of a record that a resolver works out once for its group rather than
    // found again from the record for every impulse.
    void push(Lanes j) const { pushAndMeasure(j); }
    void push(const Vector4& j) const { push(lanesOf(j)); }
    // push(j), answering the relative velocity after it as
    // relativeVelocityLanes() would, from the velocities just worked out
    // rather than read back from the bodies when they are stored (a and b
    // are two bodies: the detector never pairs a body with itself).
    Lanes pushAndMeasure(Lanes j) const {
        return pushBody(*m_a, m_armA, m_takesA, m_movesA, j) - pushBody(*m_b, m_armB, m_takesB, m_movesB, -j);
    }

private:
    static constexpr LaneMask kXyz{-1, -1, -1, 0};

    // A lever arm with its lanes turned as the cross product turns them,
    // once (y z x) and twice (z x y): the arm stays as it is while the group
    // is resolved, and every cross product with it takes the same two.
    struct Arm {
        explicit Arm(Lanes r)
            : once(__builtin_shufflevector(r, r, 1, 2, 0, 3)), twice(__builtin_shufflevector(r, r, 2, 0, 1, 3)) {}
        Lanes once, twice;
    };
    // v x arm and arm x v, each lane as crossLanes forms it.
    static Lanes cross(Lanes v, const Arm& arm) {
        return __builtin_shufflevector(v, v, 1, 2, 0, 3) * arm.twice -
               __builtin_shufflevector(v, v, 2, 0, 1, 3) * arm.once;
    }
    static Lanes cross(const Arm& arm, Lanes v) {
        return arm.once * __builtin_shufflevector(v, v, 2, 0, 1, 3) -
               arm.twice * __builtin_shufflevector(v, v, 1, 2, 0, 3);
    }

    static LaneMask allLanesIf(bool holds) { return LaneMask{} - (holds ? 1 : 0); }
    // The body's velocity at the contact, +0 where counted is clear. A fixed
    // body's velocity is left out: +0 less a velocity, or a velocity less
    // +0, has the bits that leaving it out gives.
    static Lanes pointVelocity(const CollisionBody& body, const Arm& arm, LaneMask counted) {
        return pointVelocity(lanesOf(body.linearVelocity), lanesOf(body.angularVelocity), arm, counted);
    }
    static Lanes pointVelocity(Lanes linear, Lanes angular, const Arm& arm, LaneMask counted) {
        const Lanes v = linear + cross(angular, arm);
        return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(v) & counted);
    }
    // Both velocity changes are worked out; takes picks, per lane, the
    // changed velocity or the old one (its fourth lane always the old).
    // Answers the body's point velocity after the push.
    static Lanes pushBody(CollisionBody& body, const Arm& arm, LaneMask takes, LaneMask counted, Lanes j) {
        const Lanes linear = lanesOf(body.linearVelocity);
        const Lanes angular = lanesOf(body.angularVelocity);
        const Lanes turn = transformLanes(body.inverseInertiaWorld, cross(arm, j));
        const Lanes pushedLinear = pickLanes(takes, linear + j * splat(body.inverseMass), linear);
        const Lanes pushedAngular = pickLanes(takes, angular + turn, angular);
        storeLanes(&body.linearVelocity.x, pushedLinear);
        storeLanes(&body.angularVelocity.x, pushedAngular);
        return pointVelocity(pushedLinear, pushedAngular, arm, counted);
    }

    CollisionBody* m_a;
    CollisionBody* m_b;
    // The contact position less each body's centre of mass.
    Arm m_armA, m_armB;
    // All lanes set for a body that is not fixed.
    LaneMask m_movesA, m_movesB;
    // x, y and z set for a body that takes impulses.
    LaneMask m_takesA, m_takesB;
};
