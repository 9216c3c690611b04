/*
 * Keeps one flat list of routes in registration order and scans it for each event, calling the
 * entries whose type matches.
 */
#include "phdynamics/world/collisioneventdispatcher.h"

CollisionEventDispatcher::~CollisionEventDispatcher() {
    for (Route& route : m_routes) delete route.entry;
}

void CollisionEventDispatcher::addCallback(CollisionCallback callback, i32 eventType) {
    if (!callback) return;
    m_routes.pushBack({eventType, phNew<CollisionCallbackEntry>(MEMCLASS_EVENT, callback)});
}

bool CollisionEventDispatcher::handleEvent(CollisionEvent& event) {
    // A callback may register further callbacks; they take effect from the
    // next event on.
    i32 eventType = event.type;
    // The type and the count are fixed before the loop, so a callback that changes event.type does
    // not redirect the remaining deliveries.
    i32 count = m_routes.getSize();
    bool delivered = false;
    for (i32 i = 0; i < count; ++i) {
        if (m_routes[i].eventType != eventType) continue;
        m_routes[i].entry->invoke(event);
        delivered = true;
    }
    return delivered;
}
