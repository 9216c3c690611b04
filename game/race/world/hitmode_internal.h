#pragma once
// The hit-mode module record shared by the module and the object type.
#include "base/types.h"
#include "game/race/world/hitmode.h"

struct GameObject;

constexpr u32 HITMODE_MAX_MESSAGES = 256;
constexpr u32 HITMODE_MAX_WATCHERS = 16;  // the karts

struct HitModeModule {
    u32 objectCount;
    ObjectMessage messages[HITMODE_MAX_MESSAGES];
    u32 messageCount;
    f32 unclippedDistSq;
    f32 clippedDistSq;
    f32 verticalClippedDist;  // not squared
    f32 visualClipDistSq;
    GameObject* watchers[HITMODE_MAX_WATCHERS];
    u32 watcherCount;
    u32 collectedEvents;
    u32 lastEvents;
    u32 updateCounter;
};

// Null before HitMode_Register and after HitMode_Free.
HitModeModule* HitMode_GetModule();
