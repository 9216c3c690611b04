#include "game/race/missions.h"

// PLACEHOLDER (issue 52): no mission settings are read yet.
f32 MissionSettings_GetAngerPerHit(const MissionSettings*) { return 0.0f; }
