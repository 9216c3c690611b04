#include "game/race/world/trigger.h"

// PLACEHOLDER (issue 59): no triggers yet.
u32 Trigger_GetState(GameObject*) { return 0; }
// PLACEHOLDER (issue 59)
u32 Trigger_GetMissionKind(GameObject*) { return 0; }
