/*
 * Owns one collision detector and turns calls about whole bodies into calls about their
 * primitives.
 */
#include "phdynamics/world/collisiondetectorholder.h"

#include "phdynamics/world/rigidbody.h"

CollisionDetectorHolder::CollisionDetectorHolder(f32 tolerance)
    : m_detector(phNew<CollisionDetector>(MEMCLASS_COLLISION, tolerance)) {}

// The detector is freed here whichever constructor supplied it, so a caller that passed one in
// must not delete it.
CollisionDetectorHolder::~CollisionDetectorHolder() { delete m_detector; }

void CollisionDetectorHolder::addBody(RigidBody* body) {
    for (int i = 0; i < body->getPrimitiveCount(); ++i) m_detector->addCollidable(body->getPrimitive(i));
}

void CollisionDetectorHolder::insertBodyPairKeys(RigidBody* a, RigidBody* b) {
    // Bodies with 2 and 3 primitives give 6 keys, starting at indices (1, 2); a body without
    // primitives gives none.
    for (int i = a->getPrimitiveCount() - 1; i >= 0; --i)
        for (int j = b->getPrimitiveCount() - 1; j >= 0; --j) insertPairKey(a->getPrimitive(i), b->getPrimitive(j));
}

void CollisionDetectorHolder::eraseBodyPairKeys(RigidBody* a, RigidBody* b) {
    for (int i = a->getPrimitiveCount() - 1; i >= 0; --i)
        for (int j = b->getPrimitiveCount() - 1; j >= 0; --j)
            m_detector->erasePairKey(a->getPrimitive(i), b->getPrimitive(j));
}
