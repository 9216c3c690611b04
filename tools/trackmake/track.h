#pragma once
// A whole track from its description file and its theme's folder: what
// trackmake writes, and what the track checks look at.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/lwomake/description.h"
#include "tools/trackmake/centreline.h"
#include "tools/trackmake/description.h"
#include "tools/trackmake/markers.h"
#include "tools/trackmake/picture.h"
#include "tools/trackmake/tracktext.h"

struct BuiltTrack {
    std::string name;  // the description's file name without ".track"
    TrackDescription track;
    ThemeDescription theme;
    std::vector<TrackSection> sections;
    LwodObject mesh;  // the track, drawn by day and driven on day and night
    LwodObject lit;   // the track drawn at night, its road cut finer for the lamps
    // The track's ground patches (off-road verges, the ground out of
    // bounds) with the surfaces taken out of the mesh.
    struct Patch {
        const TrackGroundPatch* patch;
        LwodObject object;
    };
    std::vector<Patch> patches;
    TrackMarkers markers;
    std::vector<TrackImage> textures;  // one per surface of the mesh
    std::vector<std::string> textureNames;  // their file names ("MeadowRoad.png")
};

// Sections along the centre line are this far apart.
inline constexpr f32 kSectionSpacing = 4.0f;

// Reads `source` and the theme it names below `themes`; false with the
// reason when a file is missing or refused.
bool Track_Build(const std::filesystem::path& source, const std::filesystem::path& themes, BuiltTrack* built,
                 std::string* error);

// Writes the object and the night's drawn object, the scene, the minimap's object and scene and the
// theme's images into the track's folder below `data`, and the track configuration and the track's object
// description below `configs` at the paths of their logical names.
bool Track_Write(const BuiltTrack& built, const std::filesystem::path& data, const std::filesystem::path& configs,
                 std::string* error);
