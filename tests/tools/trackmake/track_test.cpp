#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "tools/trackmake/centreline.h"
#include "tools/trackmake/markers.h"
#include "tools/trackmake/trackmesh.h"
#include "tools/trackmake/tracktext.h"

namespace {

// An oval: two 200-unit straights joined by bends of radius about 50, the
// start halfway down the first straight.
TrackDescription Oval(f32 banking = 0) {
    TrackDescription track;
    track.theme = "Meadow";
    track.time = 60;
    for (const auto& [x, z, bank] : {std::tuple{100.f, 0.f, 0.f}, {200.f, 0.f, 0.f}, {250.f, 50.f, banking},
                                      {200.f, 100.f, 0.f}, {100.f, 100.f, 0.f}, {0.f, 100.f, 0.f},
                                      {-50.f, 50.f, banking}, {0.f, 0.f, 0.f}})
        track.points.push_back({x, z, 12, 0, bank, false});
    return track;
}

// A theme of a blue sky: fog 1 2 3 from 40, far clip 900, an orange sun and
// an ambient light of 0.4.
ThemeDescription DayTheme() {
    ThemeDescription theme;
    theme.sky = "Models\\Sky\\Day.lwo";
    theme.fog[0] = 1;
    theme.fog[1] = 2;
    theme.fog[2] = 3;
    theme.fogStart = 40;
    theme.farClip = 900;
    theme.sun[0] = 250;
    theme.sun[1] = 200;
    theme.sun[2] = 150;
    theme.ambient = 0.4f;
    return theme;
}

f32 Part(const std::string& name, int piece) {
    std::size_t at = 0;
    for (int i = 0; i < piece; ++i) at = name.find('_', at) + 1;
    return std::stof(name.substr(at));
}

}  // namespace

TEST(TrackSections, TheLoopClosesAtTheStartAndBankedRoadStaysAboveTheGround) {
    const std::vector<TrackSection> sections = Track_Sections(Oval(), 4, kShoulder);
    const TrackSection& first = sections.front();
    const TrackSection& last = sections.back();
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(first.centre[i], last.centre[i]);
    // Two straights and two half circles of radius about 50.
    EXPECT_NEAR(last.distance, 400 + 2 * 3.14159f * 50, 40);
    for (std::size_t k = 1; k < sections.size(); ++k)
        EXPECT_NEAR(sections[k].distance - sections[k - 1].distance, 4, 0.5f);
    // The start faces along the first straight (+x), its right side to -z.
    EXPECT_NEAR(first.forward[0], 1, 1e-3f);
    EXPECT_NEAR(first.right[2], -1, 1e-3f);

    // Rolled 20 degrees, the lower edge's shoulder still clears the ground.
    for (const TrackSection& s : Track_Sections(Oval(20), 4, kShoulder)) {
        for (const f32 side : {-1.0f, 1.0f})
            EXPECT_GE(s.centre[1] + s.right[1] * side * (s.width / 2 + kShoulder), -1e-3f);
    }
}

TEST(TrackMarkers, CornersSlowTheRacingLineAndMarkersGoInTheScene) {
    const std::vector<TrackSection> sections = Track_Sections(Oval(), 4, kShoulder);
    const TrackMarkers m = Track_Markers(sections, "Cone");
    // The first waypoint lies on a straight: about full corner speed; the
    // slowest one lies before a bend, where the line turns most.
    EXPECT_GT(Part(m.waypoints.front().name, 5), 0.95f);
    const auto slowest = std::min_element(m.waypoints.begin(), m.waypoints.end(), [](const auto& a, const auto& b) {
        return Part(a.name, 5) < Part(b.name, 5);
    });
    EXPECT_LT(Part(slowest->name, 5), 0.6f);
    EXPECT_GT(Part(slowest->name, 4), 20.0f);
    EXPECT_EQ(Part(slowest->name, 6), 1.0f);
    // A track's pace scales the whole line: the straight's speed and the
    // bend's, while the braking zone stays as long.
    const TrackMarkers paced = Track_Markers(sections, "Cone", {}, 0.8f);
    const std::size_t bend = static_cast<std::size_t>(slowest - m.waypoints.begin());
    EXPECT_EQ(Part(paced.waypoints.front().name, 6), 0.8f);
    EXPECT_NEAR(Part(paced.waypoints[bend].name, 5), 0.8f * Part(slowest->name, 5), 0.01f);
    EXPECT_NEAR(Part(paced.waypoints[bend].name, 4), Part(slowest->name, 4), 0.5f);
    // Its bends share speeds the bends up, the straights not: the straight
    // stays at the pace and the bend's speed never passes it.
    const TrackMarkers quick = Track_Markers(sections, "Cone", {}, 0.8f, 1.2f);
    EXPECT_EQ(Part(quick.waypoints.front().name, 6), 0.8f);
    EXPECT_LE(Part(quick.waypoints.front().name, 5), 0.8f);
    EXPECT_NEAR(Part(quick.waypoints[bend].name, 5), 1.2f * Part(paced.waypoints[bend].name, 5), 0.01f);
    EXPECT_LT(Part(quick.waypoints[bend].name, 4), Part(paced.waypoints[bend].name, 4));
    // A lap turns over as a driver reaches the last waypoint: it stands on
    // the start line, waypoint 0 one spacing further down the straight, and
    // the grid behind the line.
    const TrackSection& start = sections.front();
    EXPECT_NEAR(m.waypoints.back().position[0], start.centre[0], 0.5f);
    EXPECT_NEAR(m.waypoints.back().position[2], start.centre[2], 0.5f);
    EXPECT_NEAR(m.waypoints.front().position[0], start.centre[0] + 12, 3);
    for (const TrackMarker& place : m.starts) EXPECT_LT(place.position[0], start.centre[0]) << place.name;
    // Cones beside both bends, on their inside.
    ASSERT_FALSE(m.props.empty());
    for (const TrackMarker& cone : m.props) {
        EXPECT_EQ(cone.name, "Cone");
        EXPECT_TRUE(cone.position[0] > 180 || cone.position[0] < 20) << cone.position[0];
        EXPECT_TRUE(cone.position[2] > 10 && cone.position[2] < 90) << cone.position[2];
    }

    // Speed-up pads on the straights, never in a bend; ammunition in the
    // middle of each row of pick-ups.
    ASSERT_FALSE(m.speedups.empty());
    for (const TrackMarker& pad : m.speedups) {
        EXPECT_EQ(pad.name, "speedup");
        EXPECT_TRUE(pad.position[0] > 20 && pad.position[0] < 180) << pad.position[0];
    }
    ASSERT_EQ(m.pickups.size(), 9u);
    EXPECT_EQ(m.pickups[1].name, "missiles");
    EXPECT_EQ(m.pickups[4].name, "mines");
    EXPECT_EQ(m.pickups[7].name, "homing");

    const ThemeDescription theme = DayTheme();
    const std::string scene = Track_SceneText("Oval", m, theme);
    EXPECT_EQ(scene.rfind("LWSC\r\n1\r\n", 0), 0u);
    for (std::size_t at = scene.find('\n'); at != std::string::npos; at = scene.find('\n', at + 1))
        ASSERT_EQ(scene[at - 1], '\r') << "at " << at;
    EXPECT_NE(scene.find("LoadObject Tracks\\Oval\\Oval.lwo\r\n"), std::string::npos);
    for (const auto* list : {&m.starts, &m.waypoints, &m.cameras, &m.pickups, &m.speedups, &m.props})
        for (const TrackMarker& marker : *list)
            EXPECT_NE(scene.find("AddNullObject " + marker.name + "\r\n"), std::string::npos) << marker.name;
    EXPECT_NE(scene.find("AmbIntensity 0.40\r\n"), std::string::npos);
    EXPECT_NE(scene.find("LightColor 250 200 150\r\n"), std::string::npos);
    const std::string config = Track_ConfigText("Oval", Oval(), theme);
    for (const char* line : {"TrackConfig\n", "    MapFilename = Tracks\\Oval\\Oval.lws\n",
                             "    ConfigRoot = Tracks\\Objects\n", "    SkyDome = Models\\Sky\\Day.lwo\n",
                             "    FogColourRGB = 1,2,3\n", "    TrackTime = 60\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line;
    EXPECT_EQ(config.find("Mission"), std::string::npos);
}

// A taxi track's passengers stand on the kerb, on their side of the road and
// facing it, and its configuration names the missions' settings and screens.
TEST(TrackMarkers, PlacesStandOnTheKerbFacingTheRoad) {
    TrackDescription track = Oval();
    track.places = {{"Gent", 0.0f, true, 0, 0, {}}, {"GentDrop", 0.0f, false, 0, 0, {}}};
    track.missionSettings = "Missions\\Oval.cfg";
    track.missionScreens = "Menus\\Screens.cfg";
    const TrackMarkers m = Track_Markers(Track_Sections(track, 4, kShoulder), "", track.places);
    ASSERT_EQ(m.places.size(), 2u);
    // The start faces +x with its right side to -z: the right-hand place
    // stands at -z and faces +z (heading 0), the left one at +z facing -z.
    const f32 kerb = 12.0f / 2 + kKerbWidth * 0.75f;
    EXPECT_EQ(m.places[0].name, "Gent");
    EXPECT_NEAR(m.places[0].position[0], 100, 1e-2f);
    EXPECT_NEAR(m.places[0].position[2], -kerb, 1e-2f);
    EXPECT_NEAR(m.places[0].heading, 0, 1e-2f);
    EXPECT_NEAR(m.places[1].position[2], kerb, 1e-2f);
    EXPECT_NEAR(std::fabs(m.places[1].heading), 180, 1e-2f);
    const ThemeDescription theme = DayTheme();
    EXPECT_NE(Track_SceneText("Oval", m, theme).find("AddNullObject GentDrop\r\n"), std::string::npos);
    const std::string config = Track_ConfigText("Oval", track, theme);
    for (const char* line : {"    MissionSettings = Missions\\Oval.cfg\n", "    MissionScreens = Menus\\Screens.cfg\n"})
        EXPECT_LT(config.find(line), config.find("MiniMap\n")) << line;
    EXPECT_EQ(config.find("DynamicAds"), std::string::npos);
}

// A point in the road stands on its middle and faces the way the karts
// drive, wherever it is round the loop.
TEST(TrackMarkers, RoadPlacesStandInTheMiddleFacingAlong) {
    TrackDescription track = Oval();
    TrackError error;
    ASSERT_TRUE(Track_Parse("theme Meadow\npoint 0 0 12\npoint 50 0 12\npoint 50 50 12\npoint 0 50 12\n"
                            "road Respawn 0\nroad Respawn 0.3\n",
                            &track, &error)) << error.reason;
    track.points = Oval().points;
    const std::vector<TrackSection> sections = Track_Sections(track, 4, kShoulder);
    const TrackMarkers m = Track_Markers(sections, "", track.places);
    ASSERT_EQ(m.places.size(), 2u);
    // The start: on the centre line, facing +x (heading 90).
    EXPECT_EQ(m.places[0].name, "Respawn");
    EXPECT_NEAR(m.places[0].position[2], 0, 1e-2f);
    EXPECT_NEAR(m.places[0].heading, 90, 1e-2f);
    for (const TrackMarker& place : m.places) {
        const TrackSection* nearest = &sections.front();
        for (const TrackSection& s : sections)
            if (std::hypot(s.centre[0] - place.position[0], s.centre[2] - place.position[2]) <
                std::hypot(nearest->centre[0] - place.position[0], nearest->centre[2] - place.position[2]))
                nearest = &s;
        EXPECT_NEAR(std::hypot(nearest->centre[0] - place.position[0], nearest->centre[2] - place.position[2]), 0,
                    1e-2f);
        const f32 heading = place.heading * std::numbers::pi_v<f32> / 180;
        EXPECT_GT(std::sin(heading) * nearest->forward[0] + std::cos(heading) * nearest->forward[2], 0.99f);
    }
}

// A billboard stands behind the wall on its side, facing the road and the
// karts that come, and a track with an ad zone names it in its
// configuration.
TEST(TrackMarkers, BillboardsStandBehindTheWallAndTheZoneIsConfigured) {
    TrackDescription track = Oval();
    TrackPlace board;
    board.name = "AdBoard";
    board.right = true;
    board.behindWall = true;
    track.places = {board};
    track.adZone = "OvalZone";
    const std::vector<TrackSection> sections = Track_Sections(track, 4, kShoulder);
    const TrackMarkers m = Track_Markers(sections, "", track.places);
    ASSERT_EQ(m.places.size(), 1u);
    EXPECT_NEAR(m.places[0].position[2], -(Track_WallOffset(sections.front()) + kWallThickness + 1.5f), 1e-2f);
    // Facing +z, turned a third of a right angle towards the karts coming
    // from -x.
    EXPECT_NEAR(m.places[0].heading, -30, 1e-2f);
    const ThemeDescription theme = DayTheme();
    EXPECT_NE(Track_ConfigText("Oval", track, theme).find("\nDynamicAds\n    ZoneName = OvalZone\n"), std::string::npos);
}

// Objects further out or over the road and lifted, others hung under them
// (the scene's ParentObject counts items from 1: the track, the off-road
// verges, then the markers), the verges in an object of their own, and the
// per-view far clips and the weather in the configuration.
TEST(TrackMarkers, ChildrenHangUnderTheirPlaceAndVergesGoOffRoad) {
    TrackDescription track = Oval();
    TrackError error;
    ASSERT_TRUE(Track_Parse("theme Meadow\npoint 0 0 12\npoint 50 0 12\npoint 50 50 12\npoint 0 50 12\noffroad\n"
                            "weather Rain_Drizzle,Snow_Light\nfarclip 2 600\nplace Trigger 0 right -4 0\n"
                            "child Boulder 1 10 -9\nchild Arm 0 0 -6 90 -45 2 0.5 3\nplace Pit 0 left 3 0.5\n",
                            &track, &error))
        << error.reason;
    EXPECT_TRUE(track.offroad);
    ASSERT_EQ(track.places.size(), 2u);
    ASSERT_EQ(track.places[0].children.size(), 2u);
    EXPECT_EQ(track.places[0].children[1].pitch, -45.0f);
    track.points = Oval().points;
    const TrackMarkers m = Track_Markers(Track_Sections(track, 4, kShoulder), "", track.places);
    ASSERT_EQ(m.places.size(), 4u);
    // The start faces +x with its right side to -z: 4 in from the right kerb.
    const f32 kerb = 12.0f / 2 + kKerbWidth * 0.75f;
    EXPECT_NEAR(m.places[0].position[2], -(kerb - 4), 1e-2f);
    EXPECT_EQ(m.places[0].parent, -1);
    EXPECT_EQ(m.places[1].parent, 0);
    EXPECT_EQ(m.places[1].position[1], 10.0f) << "in the place's own axes";
    EXPECT_EQ(m.places[2].parent, 0);
    EXPECT_NEAR(m.places[3].position[2], kerb + 3, 1e-2f);
    EXPECT_NEAR(m.places[3].position[1], 0.5f, 1e-2f);

    const ThemeDescription theme = DayTheme();
    const std::string scene = Track_SceneText("Oval", m, theme, {&kOffroadPatch});
    EXPECT_NE(scene.find("LoadObject Tracks\\Oval\\OvalOffroad.lwo\r\n"), std::string::npos);
    // Items: the track, its verges, 8 start places, the waypoints, cameras,
    // pick-ups and pads, then the trigger and its two children.
    const std::size_t markers = m.starts.size() + m.waypoints.size() + m.cameras.size() + m.pickups.size() +
                                m.speedups.size() + m.props.size();
    const std::string parent = "ParentObject " + std::to_string(2 + markers + 1) + "\r\n";
    const std::size_t boulder = scene.find("AddNullObject Boulder\r\n");
    ASSERT_NE(boulder, std::string::npos);
    EXPECT_EQ(scene.find(parent, boulder), scene.find("EndBehavior 1\r\n", boulder) + 15);
    EXPECT_NE(scene.find("  0.000 0.000 -6.000 90.00 -45.00 0 2 0.5 3\r\n"), std::string::npos) << "scaled";
    EXPECT_NE(scene.find("  1.000 10.000 -9.000 0.00 0.00 0 1 1 1\r\n"), std::string::npos) << "unscaled";
    EXPECT_EQ(scene.find("ParentObject", scene.find("AddNullObject Pit\r\n")), std::string::npos);

    const std::string config = Track_ConfigText("Oval", track, theme);
    for (const char* line : {"    FarClipDistance2 = 600\n", "    Weather = Rain_Drizzle,Snow_Light\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line;
    EXPECT_EQ(config.find("FarClipDistance1"), std::string::npos);
    EXPECT_NE(Track_PatchObjectText("Oval", kOffroadPatch).find("        U32Val0 = 1\n"), std::string::npos);

    // The verges leave the track's object for the off-road one.
    LwodObject mesh = Track_Mesh(Track_Sections(track, 4, kShoulder), "Meadow");
    const std::size_t before = mesh.layers[0].polygons.size();
    const LwodObject verges = Track_TakeSurface(&mesh, "Verge");
    ASSERT_FALSE(verges.layers.empty());
    EXPECT_GT(verges.layers[0].polygons.size(), 0u);
    EXPECT_EQ(mesh.layers[0].polygons.size() + verges.layers[0].polygons.size(), before);
    for (const LwodPolygon& p : verges.layers[0].polygons) EXPECT_EQ(verges.surfaces[p.surface].name, "Verge");
    for (const LwodPolygon& p : mesh.layers[0].polygons) EXPECT_NE(mesh.surfaces[p.surface].name, "Verge");
}

// The track drawn at night cuts its road into strips across, so that a
// lamp's light shows where it falls; the track drawn by day, whose body the
// karts drive on day and night, keeps the road in one strip across, and
// everything else is the same in both.
TEST(TrackMesh, TheDrawnRoadIsCutAcrossAndTheBodyIsNot) {
    const std::vector<TrackSection> sections = Track_Sections(Oval(8), 4, kShoulder);
    const LwodObject drawn = Track_Mesh(sections, "Meadow", kDrawnRoadColumns);
    const LwodObject body = Track_Mesh(sections, "Meadow");
    const auto road = [](const LwodObject& mesh) {
        std::vector<LwodPolygon> found;
        for (const LwodPolygon& p : mesh.layers[0].polygons)
            if (mesh.surfaces[p.surface].name == "Road") found.push_back(p);
        return found;
    };
    const std::size_t quads = sections.size() - 1;
    const std::vector<LwodPolygon> whole = road(body), strips = road(drawn);
    ASSERT_EQ(whole.size(), quads);
    ASSERT_EQ(strips.size(), quads * kDrawnRoadColumns);
    const auto point = [](const LwodObject& mesh, u32 index) {
        const std::vector<f32>& p = mesh.layers[0].points;
        return std::array<f32, 3>{p[index * 3], p[index * 3 + 1], p[index * 3 + 2]};
    };
    // Each strip's corners lie on the body's road, across a section between
    // its two edges, on the banked bends too.
    for (std::size_t k = 0; k < quads; ++k) {
        for (u32 c = 0; c < kDrawnRoadColumns; ++c) {
            const LwodPolygon& strip = strips[k * kDrawnRoadColumns + c];
            ASSERT_EQ(strip.points.size(), 4u);
            for (u32 corner = 0; corner < 4; ++corner) {
                const std::array<f32, 3> q = point(drawn, strip.points[corner]);
                // The nearest of the body quad's two edges across the road
                // (its corners 0 1 and 2 3, in either turn).
                f32 best = 1e9f;
                for (const auto [a, b] : {std::pair{0u, 1u}, std::pair{2u, 3u}}) {
                    const std::array<f32, 3> p0 = point(body, whole[k].points[a]), p1 = point(body, whole[k].points[b]);
                    f32 t = 0, length = 0;
                    for (int i = 0; i < 3; ++i) {
                        t += (q[i] - p0[i]) * (p1[i] - p0[i]);
                        length += (p1[i] - p0[i]) * (p1[i] - p0[i]);
                    }
                    t = std::clamp(t / length, 0.0f, 1.0f);
                    f32 off = 0;
                    for (int i = 0; i < 3; ++i) off += std::pow(p0[i] + (p1[i] - p0[i]) * t - q[i], 2.0f);
                    best = std::min(best, std::sqrt(off));
                }
                EXPECT_LT(best, 1e-3f) << "section " << k << " strip " << c;
            }
        }
    }
    EXPECT_EQ(drawn.layers[0].polygons.size() - strips.size(), body.layers[0].polygons.size() - quads);
    const std::string night = Track_ObjectText("Oval", true);
    EXPECT_NE(night.find("        VisualModel = Tracks\\Oval\\OvalLit.lwo\n"), std::string::npos);
    EXPECT_NE(night.find("        PhysicalModel = Tracks\\Oval\\Oval.lwo\n"), std::string::npos);
    EXPECT_NE(Track_ObjectText("Oval").find("        VisualModel = Tracks\\Oval\\Oval.lwo\n"), std::string::npos);
}

// The night variant: its configuration names its own scene, the night sky
// and the night fog; its scene holds the same objects and markers under the
// night ambient light and the moon, with a point light over each street
// lamp; the day's scene has no lamps.
TEST(TrackText, TheNightVariantHasItsSkyFogMoonAndLitLamps) {
    TrackDescription track;
    TrackError error;
    ASSERT_TRUE(Track_Parse("theme Meadow\npoint 0 0 12\npoint 50 0 12\npoint 50 50 12\npoint 0 50 12\nlamp 0 right\n",
                            &track, &error))
        << error.reason;
    ASSERT_EQ(track.places.size(), 1u);
    EXPECT_EQ(track.places[0].name, kLampDescription);
    track.points = Oval().points;
    const TrackMarkers m = Track_Markers(Track_Sections(track, 4, kShoulder), "", track.places);
    ThemeDescription theme;
    ASSERT_TRUE(Theme_Parse("sky Models\\Sky\\Day.lwo\nfog 1 2 3\nnightsky Models\\Sky\\Night.lwo\nnightfog 4 5 6\n"
                            "nightfogstart 30\nmoon 70 80 120\nnightambient 20 30 40\n",
                            &theme, &error))
        << error.reason;

    const std::string night = Track_ConfigText("Oval", track, theme, true);
    for (const char* line : {"    MapFilename = Tracks\\Oval\\OvalNight.lws\n", "    SkyDome = Models\\Sky\\Night.lwo\n",
                             "    FogColourRGB = 4,5,6\n", "    FogStart = 30\n"})
        EXPECT_NE(night.find(line), std::string::npos) << line;
    EXPECT_NE(Track_ConfigText("Oval", track, theme).find("    FogColourRGB = 1,2,3\n"), std::string::npos);

    const std::string scene = Track_SceneText("Oval", m, theme, {}, true);
    EXPECT_NE(scene.find("LoadObject Tracks\\Oval\\OvalLit.lwo\r\n"), std::string::npos);
    EXPECT_NE(scene.find("AddNullObject Lamp\r\n"), std::string::npos);
    EXPECT_NE(scene.find("AmbientColor 20 30 40\r\n"), std::string::npos);
    EXPECT_NE(scene.find("LightColor 70 80 120\r\n"), std::string::npos);
    // The lamp's light hangs under its head, at the end of its arm: the
    // lamp stands right of the road at the start (-z), its arm toward +z.
    char at[64];
    std::snprintf(at, sizeof at, "  %.3f %.3f %.3f ", static_cast<double>(m.places[0].position[0]),
                  static_cast<double>(m.places[0].position[1] + kLampHeight),
                  static_cast<double>(m.places[0].position[2] + kLampReach));
    const std::size_t lamp = scene.find("LightName Lamp0\r\n");
    ASSERT_NE(lamp, std::string::npos);
    EXPECT_NE(scene.find(at, lamp), std::string::npos) << at;
    EXPECT_NE(scene.find("LightType 1\r\n", lamp), std::string::npos);
    const std::string day = Track_SceneText("Oval", m, theme);
    EXPECT_EQ(day.find("LightType 1"), std::string::npos);
    EXPECT_EQ(day.find("AddNullObject Lamp\r\n"), std::string::npos) << "the lamps stand at night only";
}
