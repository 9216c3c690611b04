#include "phcollide/collisiondetector.h"

// PLACEHOLDER: files the collidable by its body's state.
void CollisionDetector::addCollidable(Primitive*) {}

// PLACEHOLDER: adds the pair to the excluded pairs.
void CollisionDetector::insertPairKey(Primitive*, Primitive*) {}

// PLACEHOLDER: removes the pair from the excluded pairs.
void CollisionDetector::erasePairKey(Primitive*, Primitive*) {}

// PLACEHOLDER: lets the two collision groups collide.
void CollisionDetector::enableGroupCollisions(int, int) {}

// PLACEHOLDER: keeps the two collision groups apart.
void CollisionDetector::disableGroupCollisions(int, int) {}

// PLACEHOLDER: empties the penetrating pairs, the contact records and the
// phantom pairs.
void CollisionDetector::clearPairs() {}

// PLACEHOLDER: broadphase and narrowphase over the active collidables; until
// then nothing is found.
void CollisionDetector::detect(bool) {}

// PLACEHOLDER: until then nothing is found.
void CollisionDetector::detectBody(RigidBody*, CollidablePairList&, ContactListVector&, CollidablePairList&) {}

// PLACEHOLDER: until then nothing is found.
void CollisionDetector::query(const PhysicsArray<RigidBody*>&, CollidablePairList&, ContactListVector&,
                              CollidablePairList&) {}

// PLACEHOLDER: until then the bodies never touch.
void CollisionDetector::collideBodies(RigidBody*, RigidBody*, bool* penetrating, ContactListVector&) {
    *penetrating = false;
}

// PLACEHOLDER: carries the phantom pairs of inactive bodies over.
void CollisionDetector::collectInactivePairs() {}

// PLACEHOLDER: one contact event per contact record.
void CollisionDetector::fireContactEvents(CollisionListener*) {}

// PLACEHOLDER: phantom events for the pairs that began or stopped overlapping.
void CollisionDetector::firePhantomEvents(CollisionListener*) {}

// PLACEHOLDER: tolerates every penetrating pair, one penetration event each.
void CollisionDetector::acceptPenetrations(CollisionListener*) {}

// PLACEHOLDER: wakes the sleeping bodies of the records and their neighbours.
void CollisionDetector::wakeContactBodies(ContactListVector&) {}

void CollisionDetector::toleratePair(Primitive* a, Primitive* b) {
    for (const CollidablePair& pair : m_toleratedPairs)
        if ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a)) return;
    m_toleratedPairs.pushBack({a, b});
}

// PLACEHOLDER: wakes the body and its sleeping neighbours.
void CollisionDetector::onBodyActivated(RigidBody*) {}

// PLACEHOLDER: records the body's sleeping contact pairs.
void CollisionDetector::onBodyDeactivated(RigidBody*) {}
