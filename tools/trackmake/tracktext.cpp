/*
 * Composes the scene, track configuration and object description texts, each returned as one
 * string for the caller to write. Scenes are built from Item blocks followed by lights; as a child
 * names its parent by item number, the order of the blocks and the count kept in Track_SceneText
 * must agree. Day and night share most of each text and differ in the mesh drawn, the lamps, the
 * lights, and the fog and sky. The small name functions are used for file names and references
 * alike, which keeps the two in step.
 */
#include "tools/trackmake/tracktext.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <iterator>
#include <vector>

namespace {

std::string Number(f32 value) {
    char text[32];
    // Drops trailing zeros, so 250 is written as "250" and 0.5 as "0.5"; it keeps six significant
    // digits.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// One object item; parentItem (1-based, 0 for none) is the item it hangs under.
void Item(std::string* out, const std::string& line, const f32 position[3], f32 heading, f32 pitch = 0,
          u32 parentItem = 0, const f32* scale = nullptr) {
    static constexpr f32 kUnscaled[3] = {1, 1, 1};
    if (!scale) scale = kUnscaled;
    char motion[200];
    // Nine values, matching the 9 written before them: position, heading, pitch, a bank of 0, and
    // scale. The single key then has its own line of zeros.
    std::snprintf(motion, sizeof motion, "  %.3f %.3f %.3f %.2f %.2f 0 %g %g %g\r\n", static_cast<double>(position[0]),
                  static_cast<double>(position[1]), static_cast<double>(position[2]), static_cast<double>(heading),
                  static_cast<double>(pitch), static_cast<double>(scale[0]), static_cast<double>(scale[1]),
                  static_cast<double>(scale[2]));
    *out += line + "\r\nShowObject 6 3\r\nObjectMotion (unnamed)\r\n  9\r\n  1\r\n" + motion +
            "  0 0 0 0 0\r\nEndBehavior 1\r\n" +
            (parentItem ? "ParentObject " + std::to_string(parentItem) + "\r\n" : std::string()) + "\r\n";
}

// The street lamps stand in the night variant only: the day's race is the
// track as it was without them. Parents keep pointing at their places.
std::vector<TrackMarker> WithoutLamps(const std::vector<TrackMarker>& places) {
    std::vector<TrackMarker> kept;
    // Maps old places to new ones. From a lamp, a crate and a box under the crate (parent 1) it
    // becomes -1, 0, 1, and the box's parent turns into 0.
    std::vector<i32> index(places.size(), -1);
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].name == kLampDescription) continue;
        index[i] = static_cast<i32>(kept.size());
        kept.push_back(places[i]);
        // The map is filled as the loop goes, so a parent must come before its children in the
        // list.
        if (kept.back().parent >= 0) kept.back().parent = index[static_cast<std::size_t>(kept.back().parent)];
    }
    return kept;
}

// Night: the theme's ambient colour, the moon where the sun stands by day,
// and a warm light under the head of every street lamp, over the road's
// edge, where the road shows the pool it lights: a point light lighting
// all round it, and at every other lamp a spot light shining down in a cone.
std::string NightLights(const TrackMarkers& markers, const ThemeDescription& theme) {
    char text[512];
    // The moon's motion line is the same as the sun's in the day scene, so shadows fall the same
    // way in both.
    std::snprintf(text, sizeof text,
                  "AmbientColor %d %d %d\r\nAmbIntensity 1.00\r\n\r\nAddLight\r\nLightName Moon\r\nShowLight 0 7\r\n"
                  "LightMotion (unnamed)\r\n  9\r\n  1\r\n  0 100 0 30 55 0 1 1 1\r\n  0 0 0 0 0\r\nEndBehavior 1\r\n"
                  "LightColor %d %d %d\r\nLightIntensity 1.0\r\nLightType 0\r\nShadowCasting 1\r\n",
                  theme.nightAmbient[0], theme.nightAmbient[1], theme.nightAmbient[2], theme.moon[0], theme.moon[1],
                  theme.moon[2]);
    std::string out = text;
    u32 lamps = 0;
    for (const TrackMarker& m : markers.places) {
        // Compared by name, the same test by which WithoutLamps drops them from the day scene.
        if (m.name != kLampDescription) continue;
        // The lamp faces the road: its heading is the arm's.
        const f32 heading = m.heading * std::numbers::pi_v<f32> / 180;
        // The light moves from the post along the arm: heading 0 shifts it towards +z, heading 90
        // towards +x. It is written with no parent, so the lamp's position must be in world axes.
        // The pitch of 90 points it straight down. Lamp0 is a point light, Lamp1 a spot light
        // whose type also brings the line for its cone, and so on in turn.
        std::snprintf(text, sizeof text,
                      "\r\nAddLight\r\nLightName Lamp%u\r\nShowLight 0 7\r\nLightMotion (unnamed)\r\n  9\r\n  1\r\n"
                      "  %.3f %.3f %.3f 0 90 0 1 1 1\r\n  0 0 0 0 0\r\nEndBehavior 1\r\nLightColor 255 214 150\r\n"
                      "LightIntensity 1.0\r\nLightType %s\r\nLightRange 22\r\nShadowCasting 0\r\n",
                      lamps, static_cast<double>(m.position[0] + std::sin(heading) * kLampReach),
                      static_cast<double>(m.position[1] + kLampHeight),
                      static_cast<double>(m.position[2] + std::cos(heading) * kLampReach),
                      lamps % 2 ? "2\r\nLightConeAngle 55" : "1");
        // Counts lamps, not places, so other objects between them do not upset the numbering or
        // the alternation.
        ++lamps;
        out += text;
    }
    return out;
}

}  // namespace

std::string Track_NightName(const std::string& name) { return name + "Night"; }

std::string Track_LitName(const std::string& name) { return name + "Lit"; }

// A logical name with a backslash, as the scene and configuration texts need it; it must be
// converted before use as a file path.
std::string Track_Folder(const std::string& name) { return "Tracks\\" + name; }

std::string Track_SceneText(const std::string& name, const TrackMarkers& markers, const ThemeDescription& theme,
                            const std::vector<const TrackGroundPatch*>& patches, bool night) {
    std::string out =
        "LWSC\r\n1\r\n\r\nFirstFrame 1\r\nLastFrame 60\r\nFrameStep 1\r\nPreviewFirstFrame 0\r\n"
        "PreviewLastFrame 60\r\nPreviewFrameStep 1\r\nFramesPerSecond 30\r\n\r\n";
    const f32 origin[3] = {0, 0, 0};
    // The track is item 1. The night scene loads the finely cut mesh, but the patches below are
    // the same by day and night.
    Item(&out, "LoadObject " + Track_Folder(name) + "\\" + (night ? Track_LitName(name) : name) + ".lwo", origin, 0);
    // The number of items written so far. Each call of Item needs its increment, or later
    // ParentObject lines would point at the wrong items.
    u32 items = 1;
    for (const TrackGroundPatch* patch : patches) {
        Item(&out, "LoadObject " + Track_Folder(name) + "\\" + name + patch->suffix + ".lwo", origin, 0);
        ++items;
    }
    // Kept in a variable of its own because the list of pointers below refers to it throughout the
    // loop.
    const std::vector<TrackMarker> places = night ? markers.places : WithoutLamps(markers.places);
    for (const auto* list :
         {&markers.starts, &markers.waypoints, &markers.cameras, &markers.pickups, &markers.speedups, &markers.props,
          &places}) {
        // Parents are indices within one list, while the scene numbers all items from 1. With the
        // track, no patches and 8 starts, the waypoints begin at item 10, so a waypoint with
        // parent 2 hangs under item 12.
        const u32 first = items + 1;
        for (const TrackMarker& m : *list) {
            Item(&out, "AddNullObject " + m.name, m.position, m.heading, m.pitch,
                 m.parent >= 0 ? first + static_cast<u32>(m.parent) : 0, m.scale);
            ++items;
        }
    }
    // The night brings its own ambient colour and lights, so it leaves before the sun is written.
    if (night) return out + NightLights(markers, theme);
    // The sun stands high in the south-west, shining down at 55 degrees.
    char lights[400];
    std::snprintf(lights, sizeof lights,
                  "AmbientColor 255 255 255\r\nAmbIntensity %.2f\r\n\r\nAddLight\r\nLightName Sun\r\nShowLight 0 7\r\n"
                  "LightMotion (unnamed)\r\n  9\r\n  1\r\n  0 100 0 30 55 0 1 1 1\r\n  0 0 0 0 0\r\nEndBehavior 1\r\n"
                  "LightColor %d %d %d\r\nLightIntensity 1.0\r\nLightType 0\r\nShadowCasting 1\r\n",
                  static_cast<double>(theme.ambient), theme.sun[0], theme.sun[1], theme.sun[2]);
    return out + lights;
}

std::string Track_MapSceneText(const std::string& name) {
    // A single frame and no lights: the minimap's object is coloured by its vertex colours.
    std::string out = "LWSC\r\n1\r\n\r\nFirstFrame 1\r\nLastFrame 1\r\nFrameStep 1\r\nFramesPerSecond 30\r\n\r\n";
    const f32 origin[3] = {0, 0, 0};
    Item(&out, "LoadObject " + Track_Folder(name) + "\\" + name + "Map.lwo", origin, 0);
    return out;
}

std::string Track_ConfigText(const std::string& name, const TrackDescription& track, const ThemeDescription& theme,
                             bool night) {
    const i32* fog = night ? theme.nightFog : theme.fog;
    const f32 fogStart = night ? theme.nightFogStart : theme.fogStart;
    // A theme without a night sky keeps its day sky at night; the night's fog is used regardless.
    const std::string& sky = night && !theme.nightSky.empty() ? theme.nightSky : theme.sky;
    const std::string scene = night ? Track_NightName(name) : name;
    char values[512];
    // The far clip distance and the track's time are the same for day and night; only the fog
    // changes.
    std::snprintf(values, sizeof values,
                  "    NearClipDistance = 0.5\n    FarClipDistance = %g\n    TrackTime = %g\n    Gravity = -9.81\n"
                  "    FogColourRGB = %d,%d,%d\n    FogStart = %g\n",
                  static_cast<double>(theme.farClip), static_cast<double>(track.time), fog[0], fog[1], fog[2],
                  static_cast<double>(fogStart));
    // Uses the plain name and not the scene's, so both variants share one minimap.
    std::string miniMap = "MiniMap\n    Lws = " + Track_Folder(name) + "\\" + name + "Map.lws\n    MeshCount = " +
                          std::to_string(std::size(kMapIcons)) + "\n";
    // The count above comes from the same array, so it matches the number of Mesh lines.
    for (std::size_t i = 0; i < std::size(kMapIcons); ++i)
        miniMap += "    Mesh" + std::to_string(i) + " = " + kMapIcons[i] + "\n";
    std::string views;
    // Only positive distances are written, and views count from 1: farClip[2] = 300 gives
    // "FarClipDistance3 = 300".
    for (u32 v = 0; v < 4; ++v)
        if (track.farClip[v] > 0)
            views += "    FarClipDistance" + std::to_string(v + 1) + " = " + Number(track.farClip[v]) + "\n";
    if (!track.weather.empty()) views += "    Weather = " + track.weather + "\n";
    // The settings decide for both lines: without them the mission screens are left out too.
    const std::string missions = track.missionSettings.empty() ? ""
                                 : "    MissionSettings = " + track.missionSettings +
                                       "\n    MissionScreens = " + track.missionScreens + "\n";
    const std::string ads = track.adZone.empty() ? "" : "DynamicAds\n    ZoneName = " + track.adZone + "\n";
    // The values, views and missions belong to TrackConfig, so they must come before MiniMap and
    // DynamicAds, which open blocks of their own.
    return "# The " + scene + " track, written by trackmake.\nTrackConfig\n    MapFilename = " + Track_Folder(name) +
           "\\" + scene + ".lws\n    ConfigRoot = " + kTrackConfigRoot + "\n    SkyDome = " + sky + "\n" + values +
           views + missions + miniMap + ads;
}

std::string Track_PatchObjectText(const std::string& name, const TrackGroundPatch& patch) {
    // One mesh serves for drawing and for driving. The patch's kind goes into U32Val0, the one
    // field that sets its description apart from the track's in form.
    const std::string model = Track_Folder(name) + "\\" + name + patch.suffix + ".lwo";
    return "# The " + name + " track's " + patch.what + ".\nObject\n    Description\n        Name = " + name +
           patch.suffix + "\n        VisualModel = " + model + "\n        PhysicalModel = " + model +
           "\n        Concave = TRUE\n        Mass = 0\n        Friction = 1\n"
           "        Constructor = Ground_Constructor\n        Destructor = Ground_Destructor\n        U32Val0 = " +
           std::to_string(patch.kind) + "\n";
}

std::string Track_ObjectText(const std::string& name, bool night) {
    // The body is the day mesh in both variants, so the karts drive on the same surface: for a
    // track Oval the night draws OvalLit.lwo but still collides with Oval.lwo.
    const std::string body = Track_Folder(name) + "\\" + name + ".lwo";
    const std::string drawn = night ? Track_Folder(name) + "\\" + Track_LitName(name) + ".lwo" : body;
    // A ground object: its constructor puts the body into the world.
    return "# The " + name + " track's road, walls and ground: a fixed concave body.\nObject\n    Description\n"
           "        Name = " + (night ? Track_LitName(name) : name) + "\n        VisualModel = " + drawn +
           "\n        PhysicalModel = " + body +
           "\n        Concave = TRUE\n        Mass = 0\n        Friction = 1\n"
           "        Constructor = Ground_Constructor\n        Destructor = Ground_Destructor\n";
}
