/*
 * Samples a closed smooth curve through the control points and turns it into road cross-sections.
 * Track_Sections first walks the curve to tabulate length against parameter, then reads that table
 * backwards to place sections evenly, and last derives each turn from neighbouring directions.
 * Nothing is kept between calls; the point list must not be empty and the spacing must be above
 * zero.
 */
#include "tools/trackmake/centreline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct CurvePoint {
    f32 x, z, width, elevation, banking;
    bool bridge;
};

// Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the slopes there.
f32 CatmullRom(f32 p0, f32 p1, f32 p2, f32 p3, f32 t) {
    return 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                   (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
}

// The curve at parameter u (segment number plus the fraction into it).
CurvePoint At(const std::vector<TrackPoint>& points, f32 u) {
    const i32 n = static_cast<i32>(points.size());
    // The clamp lets u = n mean the end of the last segment (t = 1), which is point 0 again, so
    // the loop closes.
    const i32 i = std::min(static_cast<i32>(u), n - 1);
    const f32 t = u - static_cast<f32>(i);
    const TrackPoint& a = points[static_cast<std::size_t>((i + n - 1) % n)];
    const TrackPoint& b = points[static_cast<std::size_t>(i)];
    const TrackPoint& c = points[static_cast<std::size_t>((i + 1) % n)];
    const TrackPoint& d = points[static_cast<std::size_t>((i + 2) % n)];
    const auto along = [&](f32 TrackPoint::*field) { return CatmullRom(a.*field, b.*field, c.*field, d.*field, t); };
    return {along(&TrackPoint::x),         along(&TrackPoint::z),       along(&TrackPoint::width),
            along(&TrackPoint::elevation), along(&TrackPoint::banking), t < 0.5f ? b.bridge : c.bridge};
}

}  // namespace

std::vector<TrackSection> Track_Sections(const TrackDescription& track, f32 spacing, f32 shoulder) {
    // Arc length against the curve parameter, finely sampled.
    constexpr i32 kSteps = 64;
    const i32 segments = static_cast<i32>(track.points.size());
    std::vector<f32> length{0};
    CurvePoint previous = At(track.points, 0);
    for (i32 k = 1; k <= segments * kSteps; ++k) {
        const CurvePoint p = At(track.points, static_cast<f32>(k) / kSteps);
        // Only ground distance counts, so climbs do not lengthen the track.
        length.push_back(length.back() + std::hypot(p.x - previous.x, p.z - previous.z));
        previous = p;
    }
    const f32 total = length.back();
    const i32 count = std::max(8, static_cast<i32>(std::lround(total / spacing)));
    const auto parameterAt = [&](f32 s) {
        const auto it = std::lower_bound(length.begin(), length.end(), s);
        // Starting at 1 keeps length[k - 1] valid when s is 0.
        const std::size_t k = std::clamp<std::size_t>(static_cast<std::size_t>(it - length.begin()), 1, length.size() - 1);
        const f32 span = length[k] - length[k - 1];
        const f32 f = span > 0 ? (s - length[k - 1]) / span : 0;
        return (static_cast<f32>(k - 1) + f) / kSteps;
    };
    std::vector<TrackSection> sections;
    for (i32 k = 0; k <= count; ++k) {
        // The remainder sends the last section back to s = 0, while its distance below uses plain
        // k and holds the full lap.
        const f32 s = total * static_cast<f32>(k % count) / static_cast<f32>(count);
        const f32 u = parameterAt(s);
        const CurvePoint p = At(track.points, u);
        const CurvePoint ahead = At(track.points, std::fmod(u + 0.01f, static_cast<f32>(segments)));
        // Adding segments keeps the value positive: u = 0 looks back across the start line.
        const CurvePoint behind = At(track.points, std::fmod(u - 0.01f + segments, static_cast<f32>(segments)));
        const f32 fx = ahead.x - behind.x, fz = ahead.z - behind.z, flat = std::hypot(fx, fz);
        const f32 roll = p.banking * std::numbers::pi_v<f32> / 180;
        TrackSection section{};
        section.centre[0] = p.x;
        // The curve may dip below zero between points, hence the max. At 30 degrees, width 10 and
        // shoulder 2, the centre rises 0.5 * (5 + 2) = 3.5.
        section.centre[1] = std::max(0.0f, p.elevation) + std::fabs(std::sin(roll)) * (p.width / 2 + shoulder);
        section.centre[2] = p.z;
        section.forward[0] = fx / flat;
        section.forward[2] = fz / flat;
        section.right[0] = section.forward[2] * std::cos(roll);
        section.right[1] = std::sin(roll);
        section.right[2] = -section.forward[0] * std::cos(roll);
        section.width = p.width;
        section.distance = total * static_cast<f32>(k) / static_cast<f32>(count);
        section.bridge = p.bridge;
        sections.push_back(section);
    }
    for (std::size_t k = 0; k + 1 < sections.size(); ++k) {
        const f32* a = sections[k].forward;
        const f32* b = sections[k + 1].forward;
        // Going from heading +z to +x gives atan2(1, 0), a quarter turn right.
        sections[k].turn = std::atan2(a[2] * b[0] - a[0] * b[2], a[0] * b[0] + a[2] * b[2]);
    }
    sections.back().turn = sections.front().turn;
    return sections;
}
