#pragma once
// The texts trackmake writes for a track: its LightWave scene (CR LF line
// ends), its track configuration and the object description of its mesh.
#include <string>
#include <vector>

#include "base/types.h"
#include "tools/trackmake/description.h"
#include "tools/trackmake/markers.h"

// The logical names of a track called `name`.
std::string Track_Folder(const std::string& name);        // "Tracks\NAME"
std::string Track_NightName(const std::string& name);     // "NAMENight"
std::string Track_LitName(const std::string& name);       // "NAMELit", the track drawn at night
inline constexpr const char* kTrackConfigRoot = "Tracks\\Objects";

// A ground patch: one surface of the track's mesh in an object of its own
// ("NAME<suffix>.lwo"), ground of one kind for the karts over it.
struct TrackGroundPatch {
    const char* suffix;
    const char* surface;
    u32 kind;
    const char* what;  // for the description's comment
};
inline constexpr TrackGroundPatch kOffroadPatch = {"Offroad", "Verge", 1,
                                                   "verges: off-road ground, where karts lose grip and speed"};
inline constexpr TrackGroundPatch kOutsidePatch = {
    "Outside", "Ground", 2, "ground beyond the walls: out of bounds, from where a kart is put back on the road"};

// The scene: the track's object and its ground patches' objects, every
// marker as a null object (hung under its parent), then the theme's ambient
// light and sun; at night the theme's night ambient light, the moon and the
// street lamps' lights.
std::string Track_SceneText(const std::string& name, const TrackMarkers& markers, const ThemeDescription& theme,
                            const std::vector<const TrackGroundPatch*>& patches = {}, bool night = false);
// The minimap's scene: the map object alone.
std::string Track_MapSceneText(const std::string& name);
// The icon objects of every minimap, by icon number: a kart's arrow, a kart
// out of the race, a mission point's diamond, a mission objective's.
inline constexpr const char* kMapIcons[] = {"Models\\MapIcons\\Kart.lwo", "Models\\MapIcons\\KartOut.lwo",
                                            "Models\\MapIcons\\Point.lwo", "Models\\MapIcons\\Objective.lwo"};
// The night variant names its own scene, the night sky and the night fog.
std::string Track_ConfigText(const std::string& name, const TrackDescription& track, const ThemeDescription& theme,
                             bool night = false);
// The description "<config root>\NAME.cfg" that the scene's track node
// makes, or at night "<config root>\NAMELit.cfg": drawn as NAMELit.lwo,
// with the same body of NAME.lwo.
std::string Track_ObjectText(const std::string& name, bool night = false);
// The description "<config root>\NAME<suffix>.cfg" of a ground patch.
std::string Track_PatchObjectText(const std::string& name, const TrackGroundPatch& patch);
