#include "tools/trackmake/markers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "tools/trackmake/trackmesh.h"

namespace {

constexpr f32 kPi = std::numbers::pi_v<f32>;
// The racing line: a waypoint every so many units. Its speeds: bends are
// measured over this many units ahead; a bend of this radius or wider is
// taken at full speed, a sharper one at the root of its share of it, though
// never below the slowest share. A waypoint's braking zone is the shortest
// one, longer by the braking length times the share of speed its bend takes
// off. A computer driver moves on to the next waypoint a fifth of the zone
// before it, so the shortest zone keeps the point it steers at far enough
// ahead not to weave; it stays shorter than the spacing, as the drivers'
// rubber band (their catch-up and slow-down) acts only outside the braking
// zones.
constexpr f32 kWaypointSpacing = 12;
constexpr f32 kBendLength = 40;
constexpr f32 kFullSpeedRadius = 170;
constexpr f32 kSlowestCorner = 0.3f;
constexpr f32 kShortestBraking = 10;
constexpr f32 kBrakingLength = 50;

// The section nearest to `distance` along the loop.
const TrackSection& Near(const std::vector<TrackSection>& sections, f32 distance) {
    const f32 length = sections.back().distance;
    const f32 wrapped = std::fmod(std::fmod(distance, length) + length, length);
    const std::size_t steps = sections.size() - 1;
    return sections[static_cast<std::size_t>(std::lround(wrapped / length * static_cast<f32>(steps))) % steps];
}

// The heading change over the `ahead` units after `distance`, signed
// positive to the right, and its size summed turn by turn.
void TurnAhead(const std::vector<TrackSection>& sections, f32 distance, f32 ahead, f32* sum, f32* size) {
    const f32 step = sections.back().distance / static_cast<f32>(sections.size() - 1);
    *sum = *size = 0;
    for (f32 d = 0; d < ahead; d += step) {
        const f32 turn = Near(sections, distance + d).turn;
        *sum += turn;
        *size += std::fabs(turn);
    }
}

TrackMarker Place(const std::string& name, const TrackSection& s, f32 lateral, f32 lift) {
    return {name,
            {s.centre[0] + s.right[0] * lateral, s.centre[1] + s.right[1] * lateral + lift,
             s.centre[2] + s.right[2] * lateral},
            std::atan2(s.forward[0], s.forward[2]) * 180 / kPi};
}

std::string Number(f32 value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", static_cast<double>(value));
    return text;
}

}  // namespace

TrackMarkers Track_Markers(const std::vector<TrackSection>& sections, const std::string& prop,
                           const std::vector<TrackPlace>& places, f32 pace, f32 bends) {
    TrackMarkers m;
    const f32 length = sections.back().distance;
    // On the kerb's outer half (or further out, or a little behind the
    // wall), turned to face the road, or in the road's middle facing along
    // it, each followed by the objects hung under it.
    for (const TrackPlace& place : places) {
        const TrackSection& s = Near(sections, length * place.share);
        const f32 side = place.right ? 1.0f : -1.0f;
        const f32 out = place.behindWall ? Track_WallOffset(s) + kWallThickness + 1.5f
                                         : s.width / 2 + kKerbWidth * 0.75f + place.out;
        TrackMarker marker = Place(place.name, s, place.onRoad ? 0 : side * out, place.lift);
        if (!place.onRoad) marker.heading = std::atan2(-side * s.right[0], -side * s.right[2]) * 180 / kPi;
        // A billboard behind the wall turns a third of a right angle towards
        // the karts that come along, so that they see its face on the way.
        if (place.behindWall) marker.heading -= side * 30.0f;
        const i32 parent = static_cast<i32>(m.places.size());
        m.places.push_back(marker);
        for (const TrackChild& child : place.children)
            m.places.push_back(
                {child.name,
                 {child.offset[0], child.offset[1], child.offset[2]},
                 child.heading,
                 child.pitch,
                 parent,
                 {child.scale[0], child.scale[1], child.scale[2]}});
    }
    // Two columns behind the line, staggered.
    for (u32 n = 0; n < kStartPlaces; ++n) {
        const TrackSection& s = Near(sections, -6.0f - 3.5f * static_cast<f32>(n));
        m.starts.push_back(Place("__TruckPosition" + std::to_string(n), s, (n % 2 ? 1.0f : -1.0f) * s.width / 4, 0.5f));
    }
    // The racing line down the middle: a bend ahead slows the drivers to
    // the speed a kart holds round it, which grows with the root of the
    // bend's radius (the turn over the next 40 units), and they brake for
    // it from further away the more speed it takes off. A track's bends
    // share makes them all quicker or slower, never quicker than the pace.
    // A kart's lap is counted when its driver reaches the last waypoint
    // and moves on to waypoint 0, so the last waypoint stands on the line
    // and waypoint 0 one spacing past it: the lap turns over at the line.
    const u32 waypoints = std::clamp(static_cast<u32>(std::lround(length / kWaypointSpacing)), 8u, kMaxWaypoints);
    for (u32 i = 0; i < waypoints; ++i) {
        const f32 distance = length * static_cast<f32>(i + 1) / static_cast<f32>(waypoints);
        const TrackSection& s = Near(sections, distance);
        f32 sum, size;
        TurnAhead(sections, distance, kBendLength, &sum, &size);
        const f32 radius = size > 0 ? kBendLength / size : kFullSpeedRadius;
        const f32 cornerSpeed = std::clamp(std::sqrt(radius / kFullSpeedRadius) * pace * bends, kSlowestCorner, pace);
        const f32 cornerDistance = kShortestBraking + kBrakingLength * (1 - cornerSpeed / pace);
        // The usable width: the road seen from above, less a margin.
        const f32 usable = s.width * std::hypot(s.right[0], s.right[2]) - 1;
        m.waypoints.push_back(Place("__Waypoint" + std::to_string(i) + "_" + Number(usable) + "_" +
                                        Number(cornerDistance) + "_" + Number(cornerSpeed) + "_" + Number(pace),
                                    s, 0, 0));
    }
    // Cameras high beside the walls, on alternate sides.
    const u32 cameras = std::clamp(static_cast<u32>(std::lround(length / 90)), 6u, 24u);
    for (u32 i = 0; i < cameras; ++i) {
        const TrackSection& s = Near(sections, length * (static_cast<f32>(i) + 0.5f) / static_cast<f32>(cameras));
        const f32 side = i % 2 ? 1.0f : -1.0f;
        m.cameras.push_back(
            Place("__Fixed_Camera" + std::to_string(i), s, side * (Track_WallOffset(s) + kWallThickness + 4), 5));
    }
    // Rows across the road: a pick-up each side of a weapon's ammunition.
    constexpr struct {
        f32 share;
        const char* ammo;
    } kRows[] = {{0.3f, "missiles"}, {0.55f, "mines"}, {0.8f, "homing"}};
    for (const auto& row : kRows) {
        const TrackSection& s = Near(sections, length * row.share);
        for (const f32 across : {-0.25f, 0.0f, 0.25f})
            m.pickups.push_back(Place(across == 0.0f ? row.ammo : "pickup", s, across * s.width, 0.6f));
    }
    // Speed-up pads down the middle of level straights, at least 120 units
    // apart, clear of the start and of the pick-up rows.
    const f32 padStep = length / static_cast<f32>(sections.size() - 1);
    f32 lastPad = -1e9f;
    for (f32 d = 60; d < length - 60 && m.speedups.size() < 3; d += padStep) {
        f32 sum, size;
        TurnAhead(sections, d - 20, 50, &sum, &size);
        const TrackSection& s = Near(sections, d);
        bool nearRow = false;
        for (const auto& row : kRows) nearRow = nearRow || std::fabs(d - length * row.share) < 25;
        if (size > 0.2f || std::fabs(s.right[1]) > 0.03f || s.bridge || nearRow || d - lastPad < 120) continue;
        lastPad = d;
        m.speedups.push_back(Place("speedup", s, 0, 0));
    }
    // Props on the inside verge of each sharp corner, at most one corner in
    // every 60 units.
    if (prop.empty()) return m;
    f32 lastCorner = -1e9f;
    const f32 step = length / static_cast<f32>(sections.size() - 1);
    for (f32 d = 0; d < length; d += step) {
        f32 sum, size, before, after, ignored;
        TurnAhead(sections, d - 15, 30, &sum, &size);
        TurnAhead(sections, d - 15 - step, 30, &before, &ignored);
        TurnAhead(sections, d - 15 + step, 30, &after, &ignored);
        const bool peak = std::fabs(sum) >= std::fabs(before) && std::fabs(sum) > std::fabs(after);
        if (!peak || std::fabs(sum) < 0.6f || d - lastCorner < 60) continue;
        lastCorner = d;
        for (const f32 along : {-6.0f, 0.0f, 6.0f}) {
            const TrackSection& s = Near(sections, d + along);
            if (s.bridge) continue;
            const f32 inside = sum > 0 ? 1.0f : -1.0f;  // a right turn's inside is on the right
            m.props.push_back(Place(prop, s, inside * (s.width / 2 + kKerbWidth + kVergeWidth / 2), 0));
        }
    }
    return m;
}
