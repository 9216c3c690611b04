#pragma once
// The world's collision detection: the collidables, the broadphase and
// narrowphase passes, and their results (contact records, penetrating pairs,
// phantom pairs), reported to listeners as event records.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/object/physicsobject.h"
#include "phcollide/contactlist.h"

class CollisionListener;
class RigidBody;

class CollisionDetector : public PhysicsObject {
public:
    explicit CollisionDetector(f32 tolerance) : m_tolerance(tolerance) {}

    f32 getTolerance() const { return m_tolerance; }
    f32 getWorkingTolerance() const { return m_workingTolerance; }
    void setWorkingTolerance(f32 tolerance) { m_workingTolerance = tolerance; }

    void clearPairs();
    void detect(bool stopAtFirstPenetration);
    void collectInactivePairs();
    void fireContactEvents(CollisionListener* listener);
    void firePhantomEvents(CollisionListener* listener);
    void acceptPenetrations(CollisionListener* listener);
    void onBodyActivated(RigidBody* body);
    void onBodyDeactivated(RigidBody* body);

    const PhysicsArray<CollidablePair>& getPenetrations() const { return m_penetratingPairs; }
    ContactListVector& getContactRecords() { return m_contactRecords; }

private:
    f32 m_tolerance;
    f32 m_workingTolerance = 0.0f;
    PhysicsArray<CollidablePair> m_penetratingPairs;
    ContactListVector m_contactRecords;
};
