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
#include "phcollide/contactlist.h"

class ResolutionAction : public PhysicsObject {
public:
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
    // Each record's index is its position in records.
    virtual void resolve(ContactListVector& records) = 0;

    // +impulse to the first body, -impulse to the second, at the contact
    // position; fixed and pinned bodies take nothing. An impulse that is not
    // finite is not applied: one degenerate contact must not spoil the
    // bodies' velocities for good.
    static void applyImpulse(const Vector4& impulse, const ContactList& record);

private:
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
    // Scales the record's restitution so that it rebounds no faster than
    // restitution times the speed at which it first approached in this
    // resolve. Several contacts of one face each get their impulse in turn,
    // and each turn spins the body onto the others: bouncing every contact
    // off its current speed would throw the body back harder than it came.
    f32 restitutionScale = 1.0f;
};

// Repeats: find the next approaching contact, give it an impulse; until no
// contact approaches or 4 x budget impulses were given. Then contacts that
// took an impulse and still slide get static friction, up to their friction
// times that impulse: a resting contact barely approaches, so without this a
// box on a slope its friction should hold would creep down.
class ImpulseResolver : public ContactResolver {
public:
    void resolve(ContactListVector& records) override;
    virtual Vector4 computeImpulse(const ContactList& record, const ImpulseIterationState& state) = 0;

    // Normal component of the relative velocity at the contact (negative:
    // the bodies approach); the vector itself goes to out.
    static f32 getRelativeNormalVelocity(const ContactList& record, Vector4& out);
    // A separating pair closer than 0.9 tolerance is pushed apart a little
    // more, the closer the harder. Answers the impulse along the normal
    // that the movable side took (0 when no push).
    static f32 applySeparationImpulse(const ContactList& record, f32 tolerance);

protected:
    // The friction coefficient of a contact; 0 leaves it without friction.
    virtual f32 frictionOf(const ContactPoint&) const { return 0.0f; }

    ImpulseIterationState m_state;

private:
    void approach(ContactListVector& records);
    // Whether the record's bodies still need the push that keeps them
    // apart: not when they already part faster than it would make them. A
    // bounce needs no push on top, or a face landing on four corners would
    // leave with a push from each.
    bool needsPush(const ContactList& record) const;
    void holdSliding(ContactListVector& records);

    // The impulse each record took in this resolve.
    std::vector<Vector4> m_impulses;
    // The speed at which each record first approached in this resolve; 0
    // until it does.
    std::vector<f32> m_firstApproach;
};

// World option 1: restitution along the normal, no friction.
class RestitutionResolver : public ImpulseResolver {
public:
    void resolve(ContactListVector& records) override;
    Vector4 computeImpulse(const ContactList& record, const ImpulseIterationState& state) override;

protected:
    // Inverse effective mass along each record's normal.
    std::vector<f32> m_denominators;
};

// World option 2: restitution with friction, from each contact's inverse
// point-response matrix.
class CachedRestitutionResolver : public RestitutionResolver {
public:
    void resolve(ContactListVector& records) override;
    Vector4 computeImpulse(const ContactList& record, const ImpulseIterationState& state) override;

protected:
    f32 frictionOf(const ContactPoint& point) const override;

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
    Vector4 computeImpulse(const ContactList& record, const ImpulseIterationState& state) override;

protected:
    f32 frictionOf(const ContactPoint& point) const override;

private:
    static void prepareContact(const ContactList& record, ContactFrameData& data);

    // Below this tangential speed sliding has stopped.
    f32 m_stickThreshold = 0.1f;
    std::vector<ContactFrameData> m_frames;
};
