#pragma once
// The world's collision detection: the collidables, the broadphase and
// narrowphase passes, and their results (contact records, penetrating pairs,
// phantom pairs), reported to listeners as event records.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/object/physicsobject.h"
#include "phcollide/contactlist.h"

class CollisionListener;
class Primitive;
class RigidBody;

using CollidablePairList = PhysicsArray<CollidablePair>;

class CollisionDetector : public PhysicsObject {
public:
    explicit CollisionDetector(f32 tolerance) : m_tolerance(tolerance) {}

    f32 getTolerance() const { return m_tolerance; }
    f32 getWorkingTolerance() const { return m_workingTolerance; }
    void setWorkingTolerance(f32 tolerance) { m_workingTolerance = tolerance; }

    void addCollidable(Primitive* collidable);
    void insertPairKey(Primitive* a, Primitive* b);
    void erasePairKey(Primitive* a, Primitive* b);
    void enableGroupCollisions(int groupA, int groupB);
    void disableGroupCollisions(int groupA, int groupB);

    // The passes and reports the world's step runs are virtual, so that a
    // test can script what detection finds.
    virtual void clearPairs();
    virtual void detect(bool stopAtFirstPenetration);
    // Contacts of one body against everything.
    virtual void detectBody(RigidBody* body, CollidablePairList& penetrations, ContactListVector& contacts,
                            CollidablePairList& phantoms);
    // The collidables of the bodies against everything.
    virtual void query(const PhysicsArray<RigidBody*>& bodies, CollidablePairList& penetrations,
                       ContactListVector& contacts, CollidablePairList& phantoms);
    // The collidables of two bodies against each other.
    virtual void collideBodies(RigidBody* a, RigidBody* b, bool* penetrating, ContactListVector& contacts);
    virtual void collectInactivePairs();
    virtual void fireContactEvents(CollisionListener* listener);
    virtual void firePhantomEvents(CollisionListener* listener);
    virtual void acceptPenetrations(CollisionListener* listener);
    // Wakes the sleeping bodies the contacts touch.
    virtual void wakeContactBodies(ContactListVector& contacts);
    // From now on the pair's penetration does not stop a detection pass.
    void toleratePair(Primitive* a, Primitive* b);
    void onBodyActivated(RigidBody* body);
    void onBodyDeactivated(RigidBody* body);

    CollidablePairList& getPenetrations() { return m_penetratingPairs; }
    const CollidablePairList& getPenetrations() const { return m_penetratingPairs; }
    ContactListVector& getContactRecords() { return m_contactRecords; }
    CollidablePairList& getPhantomPairs() { return m_phantomPairs; }
    const CollidablePairList& getToleratedPairs() const { return m_toleratedPairs; }

private:
    f32 m_tolerance;
    f32 m_workingTolerance = 0.0f;
    CollidablePairList m_toleratedPairs;
    CollidablePairList m_phantomPairs;
    CollidablePairList m_penetratingPairs;
    ContactListVector m_contactRecords;
};
