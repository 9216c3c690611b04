#pragma once
// Receivers of the collision detector's event records, and the chaining
// form: a filter in front of a next listener.
#include "phbase/object/physicsroot.h"
#include "phcollide/collisionevent.h"

class CollisionListener : public PhysicsRoot {
public:
    // Returns true when the event was consumed.
    virtual bool handleEvent(CollisionEvent& event) = 0;
};

class ChainedCollisionListener : public CollisionListener {
public:
    explicit ChainedCollisionListener(CollisionListener* next) : m_next(next) {}

    // An event the filter does not consume goes on to the next listener.
    bool handleEvent(CollisionEvent& event) override {
        if (filterEvent(event)) return true;
        return m_next ? m_next->handleEvent(event) : false;
    }
    // Returns true when the event goes no further.
    virtual bool filterEvent(CollisionEvent& event) = 0;

private:
    CollisionListener* m_next;
};
