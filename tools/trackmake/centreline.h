#pragma once
// The centre line of a track: the closed curve through its control points,
// cut into sections at even steps along it.
#include <vector>

#include "base/types.h"
#include "tools/trackmake/description.h"

struct TrackSection {
    f32 centre[3];   // the middle of the road surface
    f32 forward[3];  // unit, level, in the driving direction
    f32 right[3];    // unit, across the road to the right, rolled by the banking
    f32 width;
    f32 distance;    // along the centre line from the start line
    f32 turn;        // heading change to the next section in radians, positive to the right
    bool bridge;
};

// Sections about `spacing` apart from the first control point (the start
// line) round the loop; the last one repeats the first at the lap's length.
// The road never dips below the ground: where it is banked, it is raised so
// that `shoulder` beyond its lower edge still clears the ground.
std::vector<TrackSection> Track_Sections(const TrackDescription& track, f32 spacing, f32 shoulder);
