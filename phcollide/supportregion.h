#pragma once
// The region over which contacts hold a body up, seen along gravity: the
// convex hull of the contact points in a plane across gravity.
#include <vector>

#include "base/types.h"

namespace SupportRegion {

struct Point {
    f32 x, y;
};

// Whether p lies within margin of the convex hull of points (a single point
// or a segment when that is all they span). points is reordered; no point
// gives false.
bool reaches(std::vector<Point>& points, Point p, f32 margin);

}  // namespace SupportRegion
