#pragma once
// The world-side owner of the collision detector, forwarding the world's
// and the engine's calls to it.
#include "base/types.h"
#include "phbase/object/physicsobject.h"
#include "phcollide/collisiondetector.h"
#include "phdynamics/world/rigidbody.h"

class Primitive;

class CollisionDetectorHolder : public PhysicsObject {
public:
    // Creates the detector with the collision tolerance.
    explicit CollisionDetectorHolder(f32 tolerance);
    // Takes over a detector made by the caller with phNew.
    explicit CollisionDetectorHolder(CollisionDetector* detector) : m_detector(detector) {}
    ~CollisionDetectorHolder() override;

    CollisionDetector* getDetector() const { return m_detector; }
    f32 getTolerance() const { return m_detector->getTolerance(); }

    // Hands every collision primitive of the body to the detector, in order.
    void addBody(RigidBody* body);
    void insertPairKey(Primitive* a, Primitive* b) { m_detector->insertPairKey(a, b); }
    // Every pair of a primitive of a and one of b, each body's from last to
    // first, becomes (stops being) an excluded pair.
    void insertBodyPairKeys(RigidBody* a, RigidBody* b);
    void eraseBodyPairKeys(RigidBody* a, RigidBody* b);

    void detect(bool stopAtFirstPenetration) { m_detector->detect(stopAtFirstPenetration); }
    void detectBody(RigidBody* body, CollidablePairList& penetrations, ContactListVector& contacts,
                    CollidablePairList& phantoms) {
        m_detector->detectBody(body, penetrations, contacts, phantoms);
    }
    void query(const PhysicsArray<CollisionBody*>& bodies, CollidablePairList& penetrations, ContactListVector& contacts,
               CollidablePairList& phantoms) {
        m_detector->query(bodies, penetrations, contacts, phantoms);
    }
    void collideBodies(RigidBody* a, RigidBody* b, bool* penetrating, ContactListVector& contacts) {
        m_detector->collideBodies(a, b, penetrating, contacts);
    }
    void clearPairs() { m_detector->clearPairs(); }
    void enableGroupCollisions(int groupA, int groupB) { m_detector->enableGroupCollisions(groupA, groupB); }
    void disableGroupCollisions(int groupA, int groupB) { m_detector->disableGroupCollisions(groupA, groupB); }

    ContactListVector& getContactRecords() { return m_detector->getContactRecords(); }
    CollidablePairList& getPenetrations() { return m_detector->getPenetrations(); }
    CollidablePairList& getPhantomPairs() { return m_detector->getPhantomPairs(); }

private:
    CollisionDetector* m_detector;
};
