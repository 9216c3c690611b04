#pragma once
// Trigger volumes placed in a track scene: karts fire them, and their
// descriptions name the mission kind of a mission point.
#include "base/types.h"

struct GameObject;

// The trigger's state (2: fired); 0 for an object that is no trigger.
u32 Trigger_GetState(GameObject* object);
// The Hash_String of the mission kind its description names; 0 for none.
u32 Trigger_GetMissionKind(GameObject* object);
