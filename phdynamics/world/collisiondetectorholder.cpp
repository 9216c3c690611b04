#include "phdynamics/world/collisiondetectorholder.h"

#include "phcollide/collisiondetector.h"

CollisionDetectorHolder::CollisionDetectorHolder(f32 tolerance)
    : m_detector(phNew<CollisionDetector>(MEMCLASS_COLLISION, tolerance)) {}

CollisionDetectorHolder::~CollisionDetectorHolder() { delete m_detector; }

f32 CollisionDetectorHolder::getTolerance() const { return m_detector->getTolerance(); }

void CollisionDetectorHolder::detect(bool stopAtFirstPenetration) { m_detector->detect(stopAtFirstPenetration); }

void CollisionDetectorHolder::clearPairs() { m_detector->clearPairs(); }
