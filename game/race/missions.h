#pragma once
// Mission points and mission settings of a track.
#include "base/types.h"

struct MissionSettings;

// The anger a hit adds to a passenger; 0 without settings.
f32 MissionSettings_GetAngerPerHit(const MissionSettings* settings);
