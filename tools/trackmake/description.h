#pragma once
// Track and theme descriptions: the text from which trackmake builds a track.
//
// One setting per line, a keyword and its values separated by blanks; '#'
// starts a comment. A track description (NAME.track):
//
//   theme NAME             the theme (a folder of the themes folder)
//   time SECONDS           the time to beat of a qualifying lap on the track
//   pace SHARE             the share (0.5 to 1, default 1) of their top
//                          speed the computer drivers aim at on the track,
//                          on its straights and round its bends alike
//   bends SHARE            the drivers' speed round the track's bends as a
//                          share (0.8 to 1.3, default 1) of the speed the
//                          bends' curvature gives, never above the pace
//   point X Z WIDTH [ELEVATION [BANKING]] [bridge]
//                          a control point of the closed centre line, in
//                          driving order: position on the ground, road width,
//                          height of the road above the ground (default 0)
//                          and its roll in degrees (default 0; positive lifts
//                          the right edge). "bridge": the road here is a deck
//                          that other roads may pass under.
//   missions SETTINGS SCREENS
//                          taxi missions on the track: the logical names of
//                          the mission settings and of the menu set of the
//                          mission screens
//   place NAME SHARE left|right [wall | OUT [LIFT]]
//                          an object of the description NAME standing on the
//                          kerb at SHARE of the way round (0 to 1 from the
//                          start line), on that side of the road, facing it;
//                          OUT units further out (-30 to 12, default 0; a
//                          negative OUT stands on the road) and LIFT above
//                          the ground (0 to 30, default 0); with "wall",
//                          behind the wall on that side instead
//   road NAME SHARE        an object of the description NAME in the middle of
//                          the road at SHARE of the way round, facing the
//                          way the karts drive (a point where a kart is put
//                          back on the road)
//   child NAME X Y Z [HEADING [PITCH [SX SY SZ]]]
//                          an object of the description NAME hung under the
//                          last place, at X Y Z in its axes (x to its right,
//                          y up, z toward the road) turned by HEADING and
//                          PITCH degrees, its node scaled by SX SY SZ
//                          (0.01 to 100, default 1: a "Scalable" body takes
//                          its size from them)
//   offroad                the verges are off-road ground: the track's
//                          object NAMEOffroad holds them as a ground patch
//                          of kind 1, where karts lose grip and speed
//   outofbounds            the ground beyond the walls is out of bounds: the
//                          track's object NAMEOutside holds it as a ground
//                          patch of kind 2, from which a kart is put back on
//                          the road
//   weather NAME[,NAME...] the kinds of weather of Configs\Weather.cfg that
//                          fall on the track (at most 7)
//   farclip VIEWS DISTANCE the far clip of the player cameras when VIEWS
//                          (1 to 4) people share the screen
//   ads ZONE               the track's ad zone: objects whose models are ad
//                          surfaces ("ADOBJECT-" names) show the ads the ad
//                          servers give for ZONE
//   lamp SHARE left|right  a street lamp of the night variant: the place of
//                          the description "Lamp" on the verge at SHARE of
//                          the way round, lit by a point light at its head
//
// A theme description (THEMES/NAME/NAME.theme), beside the texture
// descriptions of its surfaces (NAMERoad.png.texd, NAMEKerb.png.texd,
// NAMEVerge.png.texd, NAMEWall.png.texd, NAMEGround.png.texd,
// NAMEStart.png.texd):
//
//   sky PATH               the sky dome's object (logical name)
//   fog R G B              the fog colour (0 to 255 each)
//   fogstart DISTANCE      where the fog begins
//   farclip DISTANCE       the far clip of the player cameras
//   prop NAME              the object description set beside sharp corners
//   sun R G B              the colour of the sunlight (default 255 250 240)
//   ambient LEVEL          the strength of the white ambient light, 0 to 1
//                          (default 0.3)
//
// and, for the track's night variant (NAMENight), in place of the above:
//
//   nightsky PATH          the night sky dome's object (default: the sky)
//   nightfog R G B         the fog colour at night
//   nightfogstart DISTANCE where the fog begins at night
//   moon R G B             the colour of the moonlight (default 60 70 110)
//   nightambient R G B     the colour of the ambient light at night
//                          (default 40 44 70)
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"

struct TrackPoint {
    f32 x = 0, z = 0, width = 0, elevation = 0, banking = 0;
    bool bridge = false;
};

struct TrackChild {
    std::string name;
    f32 offset[3] = {0, 0, 0};
    f32 heading = 0, pitch = 0;
    f32 scale[3] = {1, 1, 1};
};

struct TrackPlace {
    std::string name;
    f32 share = 0;
    bool right = false;
    f32 out = 0, lift = 0;
    std::vector<TrackChild> children;
    bool behindWall = false;
    bool onRoad = false;  // in the middle of the road, facing along it
};

struct TrackDescription {
    std::string theme;
    f32 time = 0;
    f32 pace = 1;
    f32 bends = 1;
    std::vector<TrackPoint> points;
    std::string missionSettings, missionScreens;
    std::vector<TrackPlace> places;
    bool offroad = false;
    bool outOfBounds = false;
    std::string weather;
    f32 farClip[4] = {0, 0, 0, 0};  // by the number of views; 0: the theme's
    std::string adZone;
};

struct ThemeDescription {
    std::string sky;
    i32 fog[3] = {0, 0, 0};
    f32 fogStart = 5;
    f32 farClip = 1000;
    std::string prop;
    i32 sun[3] = {255, 250, 240};
    f32 ambient = 0.3f;
    std::string nightSky;  // empty: the day's sky
    i32 nightFog[3] = {10, 12, 24};
    f32 nightFogStart = 60;
    i32 moon[3] = {60, 70, 110};
    i32 nightAmbient[3] = {40, 44, 70};
};

// The reason and line of a refused description.
struct TrackError {
    u32 line = 0;
    std::string reason;
};

// The object description of a street lamp, how far beyond the kerb it
// stands (the middle of the verge), and where its light hangs: under its
// head, at the end of the arm that reaches from the pole toward the road.
inline constexpr const char* kLampDescription = "Lamp";
inline constexpr f32 kLampOut = 2.5f;
inline constexpr f32 kLampHeight = 5.7f;
inline constexpr f32 kLampReach = 1.25f;

// The surfaces of a track, in the order of the theme's textures.
inline constexpr const char* kTrackSurfaces[] = {"Road", "Kerb", "Verge", "Wall", "Ground", "Start"};

bool Track_Parse(std::string_view text, TrackDescription* track, TrackError* error);
bool Theme_Parse(std::string_view text, ThemeDescription* theme, TrackError* error);
