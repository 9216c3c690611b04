/*
 * Tells whether a point lies inside or near the convex hull of planar points. The hull is built
 * first, in place, and its counter-clockwise order lets one walk over the edges both test the side
 * and gather the least distance. With fewer than three corners nothing counts as inside, and
 * distance alone decides.
 */
#include "phcollide/supportregion.h"

#include <algorithm>
#include <cmath>

namespace SupportRegion {

namespace {

// Twice the signed area of triangle o, a, b: positive when the path turns left at a, 0 when the
// three are collinear.
f32 cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

f32 distanceToSegment(Point p, Point a, Point b) {
    const f32 dx = b.x - a.x, dy = b.y - a.y;
    const f32 length2 = dx * dx + dy * dy;
    f32 t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Andrew's monotone chain: the hull's corners counter-clockwise, collinear
// points dropped, in the front of points; answers their count.
size_t hull(std::vector<Point>& points) {
    std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    const size_t n = points.size();
    if (n < 3) return n;
    std::vector<Point> chain(2 * n);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        while (k >= 2 && cross(chain[k - 2], chain[k - 1], points[i]) <= 0.0f) --k;
        chain[k++] = points[i];
    }
    // The upper chain starts at the second last point, as the last already ends the lower chain;
    // lower stops the pops from eating into that chain. Collinear input leaves two corners.
    for (size_t i = n - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(chain[k - 2], chain[k - 1], points[i]) <= 0.0f) --k;
        chain[k++] = points[i];
    }
    // The last corner repeats the first.
    const size_t corners = k - 1;
    std::copy_n(chain.begin(), corners, points.begin());
    return corners;
}

}  // namespace

bool reaches(std::vector<Point>& points, Point p, f32 margin) {
    const size_t corners = hull(points);
    if (corners == 0) return false;
    bool inside = corners >= 3;
    f32 nearest = corners == 1 ? std::hypot(p.x - points[0].x, p.y - points[0].y) : INFINITY;
    for (size_t i = 0; corners > 1 && i < corners; ++i) {
        const Point a = points[i], b = points[(i + 1) % corners];
        inside = inside && cross(a, b, p) >= 0.0f;
        nearest = std::min(nearest, distanceToSegment(p, a, b));
    }
    return inside || nearest <= margin;
}

}  // namespace SupportRegion
