#pragma once
// Receives the collision detector's event records (contact, penetration and
// phantom events). A record lives on the sender's stack during the call.
#include "phbase/object/physicsroot.h"

class CollisionEvent;

class CollisionListener : public PhysicsRoot {
public:
    // Returns true when the event was consumed.
    virtual bool handleEvent(CollisionEvent& event) = 0;
};
