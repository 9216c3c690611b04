#pragma once
// The markers of a track's scene: start places behind the line, the racing
// line with corner values from the curvature, fixed camera points beside the
// road, pick-ups and ammunition across it, speed-up pads on the straights
// props beside sharp corners, and the description's objects on the kerb.
#include <string>
#include <vector>

#include "base/types.h"
#include "tools/trackmake/centreline.h"
#include "tools/trackmake/description.h"

struct TrackMarker {
    std::string name;  // the scene item's name
    f32 position[3];
    f32 heading;  // degrees about the vertical, 0 facing +z
    f32 pitch = 0;  // degrees, after the heading
    // The index in the same list of the marker this one hangs under (its
    // position and heading are then in that marker's axes); -1 for none.
    i32 parent = -1;
    f32 scale[3] = {1, 1, 1};
};

struct TrackMarkers {
    std::vector<TrackMarker> starts, waypoints, cameras, pickups, speedups, props, places;
};

// The limits of the race's marker tables.
inline constexpr u32 kStartPlaces = 8;
inline constexpr u32 kMaxWaypoints = 150;
inline constexpr u32 kMaxCameras = 100;

// `prop` names the object description set beside corners (none when empty);
// `pace` is the share of their top speed the racing line gives the drivers;
// `bends` scales the speeds of its bends (never above the pace).
TrackMarkers Track_Markers(const std::vector<TrackSection>& sections, const std::string& prop,
                           const std::vector<TrackPlace>& places = {}, f32 pace = 1, f32 bends = 1);
