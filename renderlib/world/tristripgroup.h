#pragma once
// The strip builder of one material group: greedy strips grown across shared
// edges, then joined into one strip through degenerate triangles.
#include <vector>

#include "base/types.h"

struct StripTriangle {
    u16 v[3];
};

// Strips covering every triangle of the group that has three distinct
// vertices (the others draw nothing and are left out). Mode 0 grows each
// strip from one chosen start; other modes try the three starts and keep
// the longest strip.
std::vector<std::vector<u16>> StripBuildGroup(const std::vector<StripTriangle>& triangles, i32 mode);
// One strip; with keepWinding every appended strip starts at an even
// position, so its triangles keep their winding.
std::vector<u16> StripJoin(const std::vector<std::vector<u16>>& strips, bool keepWinding);
