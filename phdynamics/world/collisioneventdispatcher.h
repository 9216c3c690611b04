#pragma once
// Routes collision events by type to the callbacks registered for it.
#include "phdynamics/world/collisionlistener.h"

class CollisionEventDispatcher : public CollisionListener {
public:
    bool handleEvent(CollisionEvent& event) override;
};
