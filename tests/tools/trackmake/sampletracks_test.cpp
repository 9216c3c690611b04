// The sample tracks under data/Tracks: each one's racing line is closed and
// runs on the road, and a kart set on each start place stands on the road.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "tools/trackmake/track.h"

namespace {

namespace fs = std::filesystem;

struct Hit {
    std::string surface;
    f32 height;
};

// The highest surface of the mesh below (x, from, z), looking straight down.
std::optional<Hit> Down(const LwodObject& mesh, f32 x, f32 from, f32 z) {
    const LwodLayer& layer = mesh.layers.front();
    std::optional<Hit> best;
    for (const LwodPolygon& polygon : layer.polygons)
        for (std::size_t k = 1; k + 1 < polygon.points.size(); ++k) {
            const f32* a = &layer.points[polygon.points[0] * 3];
            const f32* b = &layer.points[polygon.points[k] * 3];
            const f32* c = &layer.points[polygon.points[k + 1] * 3];
            const f32 area = (b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2]);
            if (std::fabs(area) < 1e-6f) continue;
            const f32 u = ((x - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (z - a[2])) / area;
            const f32 v = ((b[0] - a[0]) * (z - a[2]) - (x - a[0]) * (b[2] - a[2])) / area;
            if (u < 0 || v < 0 || u + v > 1) continue;
            const f32 y = a[1] + u * (b[1] - a[1]) + v * (c[1] - a[1]);
            if (y <= from && (!best || y > best->height)) best = Hit{mesh.surfaces[polygon.surface].name, y};
        }
    return best;
}

// Road (or the start line) within `drop` below (x, y, z), or a little above
// it where the road is banked; a deck high overhead does not count.
bool OnRoad(const LwodObject& mesh, f32 x, f32 y, f32 z, f32 drop) {
    const std::optional<Hit> hit = Down(mesh, x, y + 5, z);
    return hit && (hit->surface == "Road" || hit->surface == "Start") && hit->height >= y - drop;
}

// The pieces of a marker name between its '_'.
std::vector<std::string> Pieces(const std::string& name) {
    std::vector<std::string> pieces{""};
    for (char c : name) {
        if (c == '_')
            pieces.emplace_back();
        else
            pieces.back().push_back(c);
    }
    return pieces;
}

std::vector<fs::path> Descriptions() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(ORX_SOURCE_DIR "/data/Tracks"))
        if (entry.path().extension() == ".track") found.push_back(entry.path());
    return found;
}

f32 Distance(const f32* a, const f32* b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

}  // namespace

TEST(SampleTracks, RacingLinesAreClosedAndOnTheRoadAndKartsStartOnTheRoad) {
    const std::vector<fs::path> tracks = Descriptions();
    ASSERT_GE(tracks.size(), 4u);
    u32 bridges = 0;
    for (const fs::path& source : tracks) {
        SCOPED_TRACE(source.filename().string());
        BuiltTrack t;
        std::string error;
        ASSERT_TRUE(Track_Build(source, ORX_SOURCE_DIR "/data/Tracks/Themes", &t, &error)) << error;
        // The picture from above is kept beside the description.
        EXPECT_TRUE(fs::exists(source.parent_path() / (t.name + "_TopView.png")));
        u32 triangles = 0;
        for (const LwodPolygon& p : t.mesh.layers.front().polygons) triangles += static_cast<u32>(p.points.size()) - 2;
        EXPECT_LT(triangles, 12000u);
        EXPECT_LE(t.markers.cameras.size(), kMaxCameras);

        // Closed: waypoints 0..n-1 in order, evenly spaced, the last as
        // close to the first as any two neighbours.
        const auto& line = t.markers.waypoints;
        ASSERT_GE(line.size(), 8u);
        ASSERT_LE(line.size(), kMaxWaypoints);
        const f32 lap = t.sections.back().distance;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const std::vector<std::string> pieces = Pieces(line[i].name);
            ASSERT_EQ(pieces.size(), 7u) << line[i].name;
            EXPECT_EQ(pieces[2], "Waypoint" + std::to_string(i));
            const f32 gap = Distance(line[i].position, line[(i + 1) % line.size()].position);
            EXPECT_GT(gap, 0.5f * lap / static_cast<f32>(line.size())) << line[i].name;
            EXPECT_LT(gap, 1.5f * lap / static_cast<f32>(line.size())) << line[i].name;
            for (std::size_t v = 3; v < 7; ++v) EXPECT_GT(std::stof(pieces[v]), 0.0f) << line[i].name;
            EXPECT_LE(std::stof(pieces[5]), 1.0f);

            // On the road across the usable width the name gives (lower
            // towards one edge where the road is banked).
            const f32* p = line[i].position;
            const f32* next = line[(i + 1) % line.size()].position;
            const f32 dx = next[0] - p[0], dz = next[2] - p[2], length = std::hypot(dx, dz);
            const f32 half = std::stof(pieces[3]) / 2 - 0.5f;
            for (const f32 across : {-half, 0.0f, half})
                EXPECT_TRUE(OnRoad(t.mesh, p[0] + dz / length * across, p[1], p[2] - dx / length * across,
                                   1 + std::fabs(across) / 2))
                    << line[i].name << " at " << across;
            // A road passing over this one leaves room to drive under it.
            const std::optional<Hit> above = Down(t.mesh, p[0], p[1] + 100, p[2]);
            if (above && above->height > p[1] + 1.5f) {
                EXPECT_GT(above->height - p[1], 6.0f) << line[i].name;
                ++bridges;
            }
        }

        // Eight start places, each with all four wheels of a kart on the road.
        ASSERT_EQ(t.markers.starts.size(), kStartPlaces);
        for (std::size_t n = 0; n < t.markers.starts.size(); ++n) {
            const TrackMarker& s = t.markers.starts[n];
            EXPECT_EQ(s.name, "__TruckPosition" + std::to_string(n));
            const f32 heading = s.heading * 3.14159265f / 180;
            const f32 fx = std::sin(heading), fz = std::cos(heading);
            for (const f32 along : {-0.7f, 0.7f})
                for (const f32 side : {-0.75f, 0.75f})
                    EXPECT_TRUE(OnRoad(t.mesh, s.position[0] + fx * along + fz * side, s.position[1],
                                       s.position[2] + fz * along - fx * side, 1.0f))
                        << s.name;
        }
    }
    // At least one track crosses itself over a bridge.
    EXPECT_GT(bridges, 0u);
}
