#pragma once
// The lights of a level: the track scene's own lights (its sun) and its
// ambient light, made when the level loads and freed with it.
#include "base/types.h"

// Replaces the lights of the previous level; a scene that cannot be read
// leaves the level unlit. 1 when the scene lights the level (a light of its
// own or an ambient light), 0 when it lights nothing.
u32 TrackLights_Create(const char* sceneName);
void TrackLights_Free();
