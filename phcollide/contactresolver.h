#pragma once
// Collision resolution strategies: turn the detector's contact records into
// velocity changes of the touching bodies. The world picks one by option
// number (0 reflecting, 1 restitution, 2 cached restitution, 3 default).
#include <cfloat>

#include "base/types.h"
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
    // Resolves the records with the world's collision tolerance.
    void resolveContacts(ContactListVector& records, f32 tolerance);
    virtual void resolve(ContactListVector& records) = 0;
};

class ReflectingResolver : public ContactResolver {
public:
    void resolve(ContactListVector& records) override;
};

class ImpulseResolver : public ContactResolver {
public:
    void resolve(ContactListVector& records) override;
};

class RestitutionResolver : public ImpulseResolver {
public:
    void resolve(ContactListVector& records) override;
};

class CachedRestitutionResolver : public RestitutionResolver {
public:
    void resolve(ContactListVector& records) override;
};

class DefaultResolver : public ImpulseResolver {
public:
    void resolve(ContactListVector& records) override;
};
