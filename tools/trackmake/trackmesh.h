#pragma once
// The track's object: road with its uv map running along it, kerbs, verges,
// walls (parapets on bridges, with the deck's underside), the ground and the
// start line, one surface each, textured with the theme's images.
#include <string>
#include <vector>

#include "base/types.h"
#include "tools/lwomake/description.h"
#include "tools/trackmake/centreline.h"

// Widths across the road's edge, and the walls' size.
inline constexpr f32 kKerbWidth = 1.5f;
inline constexpr f32 kVergeWidth = 5.0f;
inline constexpr f32 kBridgeVergeWidth = 0.6f;
inline constexpr f32 kWallHeight = 1.1f;
inline constexpr f32 kWallThickness = 0.6f;

// From the road's edge to the outer face of the widest walls.
inline constexpr f32 kShoulder = kKerbWidth + kVergeWidth + kWallThickness;

// From the middle of the road to the inner face of a section's walls.
f32 Track_WallOffset(const TrackSection& section);

// A light lights a mesh at its points: the track drawn at night cuts its
// road into this many strips across, so that a street lamp's pool of light
// shows on the road under it. The body the karts drive on, and the track
// drawn by day, keep the road in one strip across.
inline constexpr u32 kDrawnRoadColumns = 8;

// `theme` names the images: "<theme>Road.png" and so on; the road is cut
// into `roadColumns` strips across.
LwodObject Track_Mesh(const std::vector<TrackSection>& sections, const std::string& theme, u32 roadColumns = 1);

// The minimap's object: the road as a flat pale ribbon a little wider than
// the road and the start line in red, at the track's own scale, coloured
// by vertex colours so that no light shades it.
LwodObject Track_MapMesh(const std::vector<TrackSection>& sections);
// Moves the polygons of the named surface out of mesh into an object of
// their own (with the same surfaces, points and maps).
LwodObject Track_TakeSurface(LwodObject* mesh, const char* surface);
