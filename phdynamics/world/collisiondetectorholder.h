#pragma once
// The world-side owner of the collision detector, forwarding the world's
// calls to it.
#include "base/types.h"
#include "phbase/object/physicsobject.h"

class CollisionDetector;

class CollisionDetectorHolder : public PhysicsObject {
public:
    // Creates the detector with the collision tolerance.
    explicit CollisionDetectorHolder(f32 tolerance);
    ~CollisionDetectorHolder() override;

    CollisionDetector* getDetector() const { return m_detector; }
    f32 getTolerance() const;
    void detect(bool stopAtFirstPenetration);
    void clearPairs();

private:
    CollisionDetector* m_detector;
};
