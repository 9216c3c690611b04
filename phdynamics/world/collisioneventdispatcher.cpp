#include "phdynamics/world/collisioneventdispatcher.h"

// PLACEHOLDER: calls every callback registered for the event's type.
bool CollisionEventDispatcher::handleEvent(CollisionEvent&) { return false; }
