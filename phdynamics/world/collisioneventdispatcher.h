#pragma once
// Routes collision events by type to the callbacks registered for it. The
// callbacks of one type run in the order they were registered.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/object/physicsobject.h"
#include "phcollide/collisionlistener.h"

using CollisionCallback = bool (*)(CollisionEvent& event);

class CollisionCallbackEntry : public PhysicsObject {
public:
    explicit CollisionCallbackEntry(CollisionCallback callback) : m_callback(callback) {}

    virtual bool invoke(CollisionEvent& event) { return m_callback(event); }

private:
    CollisionCallback m_callback;
};

class CollisionEventDispatcher : public CollisionListener {
public:
    CollisionEventDispatcher() = default;
    ~CollisionEventDispatcher() override;

    // No duplicate check: a function registered twice is called twice. A null
    // function is not registered.
    void addCallback(CollisionCallback callback, i32 eventType);
    // Calls every callback of the event's type; their results are ignored.
    // True when the type has callbacks.
    bool handleEvent(CollisionEvent& event) override;

private:
    struct Route {
        i32 eventType;
        CollisionCallbackEntry* entry;  // owned
    };
    PhysicsArray<Route> m_routes;
};
