#pragma once
// The texts trackmake writes for a track: its LightWave scene (CR LF line
// ends), its track configuration and the object description of its mesh.
#include <string>

#include "base/types.h"
#include "tools/trackmake/description.h"
#include "tools/trackmake/markers.h"

// The logical names of a track called `name`.
std::string Track_Folder(const std::string& name);        // "Tracks\NAME"
std::string Track_NightName(const std::string& name);     // "NAMENight"
inline constexpr const char* kTrackConfigRoot = "Tracks\\Objects";

// The scene: the track's object (and its off-road object when it has one),
// every marker as a null object (hung under its parent), then the theme's
// ambient light and sun; at night the theme's night ambient light, the moon
// and the street lamps' lights.
std::string Track_SceneText(const std::string& name, const TrackMarkers& markers, const ThemeDescription& theme,
                            bool offroad = false, bool night = false);
// The minimap's scene: the map object alone.
std::string Track_MapSceneText(const std::string& name);
// The icon objects of every minimap, by icon number: a kart's arrow, a kart
// out of the race, a mission point's diamond, a mission objective's.
inline constexpr const char* kMapIcons[] = {"Models\\MapIcons\\Kart.lwo", "Models\\MapIcons\\KartOut.lwo",
                                            "Models\\MapIcons\\Point.lwo", "Models\\MapIcons\\Objective.lwo"};
// The night variant names its own scene, the night sky and the night fog.
std::string Track_ConfigText(const std::string& name, const TrackDescription& track, const ThemeDescription& theme,
                             bool night = false);
// The description "<config root>\NAME.cfg" that the scene's track node makes.
std::string Track_ObjectText(const std::string& name);
// The description "<config root>\NAMEOffroad.cfg" of the off-road verges.
std::string Track_OffroadObjectText(const std::string& name);
