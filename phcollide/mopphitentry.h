#pragma once
// One triangle found by a MOPP query: its index in the geometry and the
// property the code reported with it.
#include "base/types.h"

struct MoppHitEntry {
    u32 primitiveId;
    u32 property;
};
