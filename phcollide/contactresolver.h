#pragma once
// Collision resolution strategies: turn the detector's contact records into
// velocity changes of the touching bodies. The world picks one by option
// number (0 reflecting, 1 restitution, 2 cached restitution, 3 default).
// Positions are never moved.
#include <cfloat>
#include <vector>

#include "base/types.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsobject.h"
#include "phcollide/contactbodies.h"
#include "phcollide/contactgraph.h"
#include "phcollide/contactlist.h"

class CollisionBody;

class ResolutionAction : public PhysicsObject {
public:
    // No step of the game uses this; tests do.
    f32 getLastTolerance() const { return m_lastTolerance; }

protected:
    f32 m_lastTolerance = FLT_MAX;
};

class ContactResolver : public ResolutionAction {
public:
    ContactResolver() { m_group.reserve(50); }

    // Resolves the records island by island (bodies linked by contacts),
    // with the world's collision tolerance.
    void resolveContacts(ContactListVector& records, f32 tolerance);
    // The length of the step the velocities are for; unknown (the largest
    // float) until the world says.
    void setStepLength(f32 dt) { m_stepLength = dt; }
    // The world's gravity, which every body that takes impulses falls by.
    void setGravity(const Vector4& gravity) { m_gravity = gravity; }
    // Each record's index is its position in records.
    virtual void resolve(ContactListVector& records) = 0;

protected:
    f32 m_stepLength = FLT_MAX;
    Vector4 m_gravity;

private:
    ContactGraph m_graph;
    ContactListVector m_group;
};

// World option 0: bodies bounce back with reversed velocities.
class ReflectingResolver : public ContactResolver {
public:
    void resolve(ContactListVector& records) override;
};

struct ImpulseIterationState {
    // Impulses at full restitution; past it the impulses turn plastic.
    i32 budget = 100;
    i32 cursor = 0;
    i32 count = 0;
    // First body's point velocity less the second's, of the record at hand.
    Vector4 relativeVelocity;
    f32 relativeNormalVelocity = 0.0f;
    bool overBudget = false;
};

// Repeats: find the next approaching contact, give it an impulse; until no
// contact approaches or 4 x budget impulses were given, or four per contact
// of a larger group. Then the contacts hold together, overlapping contacts
// are pushed apart and sliding contacts get their friction.
class ImpulseResolver : public ContactResolver {
public:
    void resolve(ContactListVector& records) override;
    // The impulse the record takes, in lanes (x, y and z): a Vector4 came
    // back in two halves that the caller stored and read back as a whole,
    // and the read waited on both stores.
    virtual Lanes computeImpulse(const ContactList& record, const ImpulseIterationState& state) = 0;

    // Normal component of the relative velocity at the contact (negative:
    // the bodies approach); the vector itself goes to out.
    static f32 getRelativeNormalVelocity(const ContactList& record, Vector4& out);
    // The documented push acts on a contact whose gap lies between 0 and
    // 0.9 x tolerance and that separates, adding to each body's velocity
    // along the normal 10 x tolerance x the square of how far the gap lies
    // below 0.9 x tolerance (as a fraction of it). Here it acts on an
    // overlapping pair instead (one the recovery could not take apart, or a
    // touch too shallow to count as a penetration): it parts along the normal, each
    // movable body taking the same share, until it parts at 10 depths per
    // second (at most 10 x tolerance), but by no more than that speed on top
    // of the centres' own approach. Pushing pairs that merely touch threw
    // resting bodies up by as much as 1 m/s, so that they hovered, bounced
    // with no restitution and gained height with full restitution. Answers
    // the impulse along the normal that the movable side took (0 when no
    // push).
    static f32 applySeparationImpulse(const ContactList& record, f32 tolerance);

protected:
    // The friction coefficient of a contact; 0 leaves it without friction.
    virtual f32 frictionOf(const ContactPoint&) const { return 0.0f; }
    // Whether the resolver works out each contact's point response (see
    // m_responses) and so holds its contacts after the impulses: the
    // resolvers with friction do.
    virtual bool holdsContacts() const { return false; }
    // The restitution an impulse of the record, approaching at normal
    // velocity vn, bounces with. The documented impulse bounces with e, the
    // product of both sides' values; here e is lowered by what half a step
    // of gravity adds to the approach before and after the bounce. A body
    // falls by a step of gravity between its resolves: bounced back with e
    // times the speed it came at, with full restitution it left a step of
    // gravity faster than the motion that brought it there and gained that
    // height (a ball dropped from 2.5 m peaked at 2.62, 2.74, 2.86 m...),
    // and one at rest on its contact bounced on it.
    f32 restitutionOf(const ContactList& record, f32 vn) const;

    // Grows v to n entries at least and leaves the entries past n as they
    // are: a resolve writes every entry it reads, and shrunk to a small
    // group the next larger one had its new entries cleared all over again.
    template <class T>
    static void holdAtLeast(std::vector<T>& v, size_t n) {
        if (v.size() < n) v.resize(n);
    }

    ImpulseIterationState m_state;
    // holdsContacts(), asked once a resolve.
    bool m_holdsContacts = false;
    // The point response of each record's movable bodies at its contact, as
    // the sum from zero of each body's (zero for none): the holding needs it
    // of every contact with friction, so a resolver with friction works it
    // out with the rest of its contact data before the impulses begin.
    std::vector<Matrix3> m_responses;

private:
    // Whether the record approaches fast enough to close its gap within the
    // step.
    bool approaches(const ContactList& record, f32 normalVelocity) const;
    // Marks in m_waits the records of each pair of bodies none of whose
    // contacts touches, within a world's step (see approaches).
    void markPairsApart(const ContactListVector& records);
    // The documented rule keeps giving impulses past the budget (at
    // restitution turned plastic) until no contact approaches or the limit
    // is reached. Here, once the budget is spent, a contact with friction
    // that approaches slower than an impact is left to the holding that
    // follows the impulses: in a heap the impulses, given one contact at a
    // time, never stopped every such contact, and took four impulses per
    // contact every step, most of the world's time, for what the holding
    // does anyway. i is the record's position in the group.
    bool heldLater(size_t i, f32 normalVelocity, i32 applied) const;
    // The documented resolver has no holding: its impulses, one contact at a
    // time, are all. Here two holding passes follow them.
    //
    // Friction for contacts that took an impulse and still slide, up to
    // their friction times that impulse (contacts without friction, and
    // impacts against a fixed body, get none; an impact between two moving
    // bodies gets its friction, not its holding).
    // Friction acts only with the impulse of an approaching contact: the
    // other contacts of a body, which no longer approach once one of them
    // stopped it, would keep sliding, and a box its friction should hold
    // would creep down a slope.
    //
    // With normals, each contact but an impact, with friction or without,
    // that took an impulse (or closes its gap within the step) is first
    // brought to neither approach nor part faster than its restitution, by
    // adding to or taking back from the impulse it took, never below none. The impulses, given one contact at
    // a time, leave a body turning on its last contact: the face of a box
    // landing flat or sliding tipped on one corner after another, its
    // friction turned it over rather than slowing it (a box on a 30 degree
    // slope with friction 0.5 slid 12 % beyond the distance friction
    // allows), and a resting box rocked without end. Left out of the
    // holding, a frictionless box resting on the ground kept a spin of
    // 0.012 rad/s and hopped at 6 mm/s, and its corners came at what it
    // touched at up to 1 cm/s: pushing at 0.01 m/s, with restitution 0,
    // into a sleeping box that the push did not wake, it was thrown back at
    // 0.033 m/s (11 times the energy it came with), the impulses that
    // stopped its corners turning the ground's stop of its fall into speed.
    template <bool normals>
    void holdContacts(ContactListVector& records);
    // Whether the holding (with or without normals) works on record i.
    bool isHeld(const ContactListVector& records, size_t i, bool normals) const;
    // One sweep's holding of record i.
    template <bool normals>
    void holdContact(const ContactListVector& records, size_t i);

    // The documented resolve ends with its impulses and separation pushes.
    // Here a body that comes at a sleeping one (which a slow push leaves
    // asleep, taking no impulses, as a wall) is then left moving its centre
    // away from the sleeper along the record's normal no faster than it did
    // when the resolve began (or the hold speed, if faster); the rest is
    // taken off its linear velocity. A sleeper gives back nothing of a
    // push: the separation push, which parts an overlap at 10 depths a
    // second, sent a box that had crept into a sleeper slower than the
    // approach speed and come to rest against it away at 6 mm/s.
    void limitSleeperRebounds(const ContactListVector& records);
    // For a record between a sleeping body and one that takes impulses, how
    // fast the latter's centre moves away from the sleeper along the
    // normal; FLT_MAX for other records.
    static f32 awayFromSleeper(const ContactList& record);

    // Each record's bodies.
    std::vector<ContactBodies> m_bodies;
    // awayFromSleeper of each record when the resolve began.
    std::vector<f32> m_sleeperDepartures;
    // The impulse each record took in this resolve.
    std::vector<Vector4> m_impulses;
    // The speed each record may part at: its restitution of the speed it
    // approached at when the resolve began; negative for an impact.
    std::vector<f32> m_partingSpeeds;
    // Each record's friction coefficient.
    std::vector<f32> m_frictions;
    // 1 for a record that bounced off when the resolve began while its pair
    // of bodies was apart: it waits for them to touch (see approaches).
    std::vector<u8> m_waits;
    // How fast half a step of gravity brings each record's bodies together
    // along its normal (0 where it parts them).
    std::vector<f32> m_fallApproaches;
    // Of a contact the normal holding works on: the slowest it may part at
    // (the hold speed for its gap, negative where it may close), the fastest
    // (its parting speed, or the slowest if faster), and its point response
    // along its normal.
    struct NormalHold {
        f32 slowest;
        f32 fastest;
        f32 response;
    };
    std::vector<NormalHold> m_normalHolds;
    // The indices of the records the holding works on.
    std::vector<size_t> m_held;
};

// World option 1: restitution along the normal, no friction.
class RestitutionResolver : public ImpulseResolver {
public:
    void resolve(ContactListVector& records) override;
    Lanes computeImpulse(const ContactList& record, const ImpulseIterationState& state) override;

protected:
    // Inverse effective mass along each record's normal.
    std::vector<f32> m_denominators;
};

// World option 2: restitution with friction, from each contact's inverse
// point-response matrix.
class CachedRestitutionResolver : public RestitutionResolver {
public:
    void resolve(ContactListVector& records) override;
    Lanes computeImpulse(const ContactList& record, const ImpulseIterationState& state) override;

protected:
    f32 frictionOf(const ContactPoint& point) const override;
    bool holdsContacts() const override { return true; }

private:
    std::vector<Matrix3> m_inverseResponses;
};

// The collision matrix of one contact in contact coordinates (x along
// tangent t2, y along tangent t1, z along the normal), its inverse, and the
// rotation from world to contact coordinates (rows t2, t1, normal).
struct ContactFrameData {
    Matrix3 k;
    Matrix3 kInverse;
    Matrix3 m;
};

// World option 3: friction integrated along the compression and restitution
// of each impulse.
class DefaultResolver : public ImpulseResolver {
public:
    void resolve(ContactListVector& records) override;
    Lanes computeImpulse(const ContactList& record, const ImpulseIterationState& state) override;

protected:
    f32 frictionOf(const ContactPoint& point) const override;
    bool holdsContacts() const override { return true; }

private:
    // The contact's frame data, and its point response in world coordinates.
    static void prepareContact(const ContactList& record, ContactFrameData& data, Matrix3& response);

    // Below this tangential speed sliding has stopped.
    f32 m_stickThreshold = 0.1f;
    std::vector<ContactFrameData> m_frames;
};
