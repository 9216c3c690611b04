// What the race tests read of the effects module's record.
#pragma once

#include "game/race/world/effects_internal.h"

// Spark lines still burning.
inline u32 CountSparkLines() {
    const EffectsRecord* effects = Effects_GetRecord();
    u32 count = 0;
    if (effects != nullptr)
        for (const SparkLine& spark : effects->sparks) count += spark.timer > 0.0f ? 1 : 0;
    return count;
}
