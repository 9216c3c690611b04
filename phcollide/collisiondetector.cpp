#include "phcollide/collisiondetector.h"

// PLACEHOLDER: empties the penetrating pairs, the contact records and the
// phantom pairs.
void CollisionDetector::clearPairs() {}

// PLACEHOLDER: broadphase and narrowphase over the active collidables; until
// then nothing is found.
void CollisionDetector::detect(bool) {}

// PLACEHOLDER: carries the phantom pairs of inactive bodies over.
void CollisionDetector::collectInactivePairs() {}

// PLACEHOLDER: one contact event per contact record.
void CollisionDetector::fireContactEvents(CollisionListener*) {}

// PLACEHOLDER: phantom events for the pairs that began or stopped overlapping.
void CollisionDetector::firePhantomEvents(CollisionListener*) {}

// PLACEHOLDER: tolerates every penetrating pair, one penetration event each.
void CollisionDetector::acceptPenetrations(CollisionListener*) {}

// PLACEHOLDER: wakes the body and its sleeping neighbours.
void CollisionDetector::onBodyActivated(RigidBody*) {}

// PLACEHOLDER: records the body's sleeping contact pairs.
void CollisionDetector::onBodyDeactivated(RigidBody*) {}
