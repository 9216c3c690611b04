// Convex hulls of point clouds: shape, simplification and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "phbase/librarytest.h"
#include "phcollide/convexhullbuilder.h"

namespace {

using Cloud = std::vector<f32>;

Cloud flatten(const std::vector<Vector4>& points) {
    Cloud out;
    for (const Vector4& p : points) out.insert(out.end(), {p.x, p.y, p.z, 0.0f});
    return out;
}

std::unique_ptr<phTriangleStore> hullOf(const Cloud& cloud) {
    return std::unique_ptr<phTriangleStore>(
        ConvexHullBuilder::build(cloud.data(), static_cast<u32>(cloud.size() / 4), ConvexHullSettings{}, 0.01f));
}

// How far the farthest point lies outside a face's plane (outward normals).
f32 worstOutside(const phTriangleStore& hull, const std::vector<Vector4>& points) {
    f32 worst = -1e30f;
    for (u32 t = 0; t < hull.getTriangleCount(); ++t) {
        const u16* i = hull.getTriangle(t).indices;
        const Vector4 a = hull.getVertex(i[0]), b = hull.getVertex(i[1]), c = hull.getVertex(i[2]);
        const Vector4 n = cross(b - a, c - a);
        const f32 len = length(n);
        if (len == 0.0f) continue;
        for (const Vector4& p : points) worst = std::max(worst, dot(p - a, n) / len);
    }
    return worst;
}

class ConvexHullTest : public LibraryTest {};

TEST_F(ConvexHullTest, CubeCornersGiveEightVerticesAndTwelveOutwardTriangles) {
    std::vector<Vector4> corners;
    for (int i = 0; i < 8; ++i) corners.emplace_back((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
    // Each corner twice, and the centre: neither shows in the hull.
    std::vector<Vector4> cloud = corners;
    cloud.insert(cloud.end(), corners.begin(), corners.end());
    cloud.emplace_back(0.0f, 0.0f, 0.0f);
    auto hull = hullOf(flatten(cloud));
    ASSERT_TRUE(hull);
    EXPECT_EQ(hull->getVertexCount(), 8u);
    EXPECT_EQ(hull->getTriangleCount(), 12u);
    EXPECT_LE(worstOutside(*hull, cloud), 1e-6f);  // outward: every point behind every face
}

// The points the triangles use stay, in their order, and the triangles name
// them by their new places; an index that names no point is refused with
// the triangles as they were.
TEST_F(ConvexHullTest, CompactingKeepsTheUsedPointsInOrder) {
    std::vector<Vector4> points;
    for (int i = 0; i < 6; ++i) points.emplace_back(static_cast<f32>(i), 0.0f, 0.0f);
    std::vector<i32> triangles = {5, 1, 3, 3, 1, 5};
    std::vector<f32> vertices;
    ASSERT_TRUE(ConvexHullBuilder::compactVertices(points, triangles, vertices));
    EXPECT_EQ(vertices, (std::vector<f32>{1, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0}));
    EXPECT_EQ(triangles, (std::vector<i32>{2, 0, 1, 1, 0, 2}));
    for (i32 bad : {-1, 6}) {
        std::vector<i32> faulty = {0, 1, bad};
        EXPECT_FALSE(ConvexHullBuilder::compactVertices(points, faulty, vertices)) << bad;
        EXPECT_EQ(faulty, (std::vector<i32>{0, 1, bad}));
    }
}

// Each hull face has every input point behind it (so it is a face of the
// true hull and the hull holds every point), and each hull vertex is an
// input point. The simplification may drop a vertex of a nearly flat region,
// which leaves points at most slightly outside.
TEST_F(ConvexHullTest, RandomCloudsGiveTheirHull) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<f32> u(-1.0f, 1.0f);
    for (int trial = 0; trial < 30; ++trial) {
        std::vector<Vector4> cloud;
        for (int i = 0; i < 200; ++i) cloud.emplace_back(u(rng), u(rng) * 0.5f, u(rng) * 2.0f);
        std::unique_ptr<phTriangleStore> exact(ConvexHullBuilder::makeHullStore(cloud));
        ASSERT_TRUE(exact) << trial;
        EXPECT_LE(worstOutside(*exact, cloud), 1e-5f) << trial;
        for (u32 v = 0; v < exact->getVertexCount(); ++v) {
            bool found = false;
            for (const Vector4& p : cloud) found = found || lengthSquared(p - exact->getVertex(v)) == 0.0f;
            EXPECT_TRUE(found) << trial;
        }
        // A closed triangulated sphere: T = 2 V - 4.
        EXPECT_EQ(exact->getTriangleCount(), 2 * (exact->getVertexCount() - 2)) << trial;

        auto simplified = hullOf(flatten(cloud));
        ASSERT_TRUE(simplified) << trial;
        EXPECT_LE(simplified->getVertexCount(), exact->getVertexCount()) << trial;
        EXPECT_LE(worstOutside(*simplified, cloud), 0.1f) << trial;
    }
}

TEST_F(ConvexHullTest, FlatAndCollinearVerticesAreDropped) {
    // A box with an extra point in the middle of its top face (lifted by less
    // than the flatness allows) and one inside an edge.
    std::vector<Vector4> cloud;
    for (int i = 0; i < 8; ++i) cloud.emplace_back((i & 1) ? 2.0f : -2.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
    cloud.emplace_back(0.0f, 1.01f, 0.0f);
    cloud.emplace_back(0.5f, 1.005f, 1.005f);
    auto hull = hullOf(flatten(cloud));
    ASSERT_TRUE(hull);
    EXPECT_EQ(hull->getVertexCount(), 8u);
    EXPECT_EQ(hull->getTriangleCount(), 12u);
}

struct RefusedCase {
    const char* name;
    std::vector<Vector4> points;
};

TEST_F(ConvexHullTest, DegenerateCloudsAreRefused) {
    const f32 nan = std::nanf("");
    const RefusedCase cases[] = {
        {"three points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"one point many times", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {-1, -1, -1}}},
        {"coplanar within the tolerance", {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}, {4, 0.005f, 4}, {2, -0.005f, 1}}},
        {"not a number", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {nan, 0.5f, 0.5f}}},
        {"welded to fewer than four", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.0001f, 0, 0}}},
    };
    for (const RefusedCase& c : cases) {
        auto hull = hullOf(flatten(c.points));
        if (std::string(c.name) == "welded to fewer than four") {
            // Welding leaves the cloud as it is when it would keep only 4;
            // the tetrahedron survives.
            ASSERT_TRUE(hull) << c.name;
            EXPECT_EQ(hull->getVertexCount(), 4u) << c.name;
            continue;
        }
        EXPECT_FALSE(hull) << c.name;
    }
}

// The first 30 points of a damaged body cache (restitution, friction, part
// count, type, mass and point count, then the points).
Cloud pointsOfBodyCache(const char* name) {
    std::ifstream file(std::string(ORX_SOURCE_DIR "/tests/fixtures/fuzz/") + name, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    Cloud cloud;
    for (size_t at = 24; at + 12 <= bytes.size() && cloud.size() < 30 * 4; at += 12) {
        f32 xyz[3];
        std::memcpy(xyz, &bytes[at], sizeof xyz);
        cloud.insert(cloud.end(), {xyz[0], xyz[1], xyz[2], 0.0f});
    }
    return cloud;
}

// Points beyond a thousand kilometres make no collision shape: such clouds,
// which overflowed the welding's cell index or kept qhull busy for minutes,
// are refused at once.
TEST_F(ConvexHullTest, FarPointsAreRefused) {
    for (const char* name : {"rbs_far_points.bin", "rbs_qhull_hang.bin"}) {
        const Cloud cloud = pointsOfBodyCache(name);
        ASSERT_EQ(cloud.size(), 30u * 4) << name;
        EXPECT_FALSE(hullOf(cloud)) << name;
    }
    std::vector<Vector4> cube;
    for (int i = 0; i < 8; ++i) cube.emplace_back((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
    EXPECT_TRUE(hullOf(flatten(cube)));
    cube.emplace_back(0.0f, 2.0e6f, 0.0f);
    EXPECT_FALSE(hullOf(flatten(cube)));
}

// A weld distance far below the points' spacing puts them in cells whose
// index would overflow; they share the outermost cells instead.
TEST_F(ConvexHullTest, ATinyWeldDistanceKeepsEveryPoint) {
    std::vector<Vector4> cube;
    for (int i = 0; i < 8; ++i) cube.emplace_back((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
    const Cloud cloud = flatten(cube);
    ConvexHullSettings settings;
    settings.weldDistance = 1.0e-30f;
    std::unique_ptr<phTriangleStore> hull(ConvexHullBuilder::build(cloud.data(), 8, settings, 0.01f));
    ASSERT_TRUE(hull);
    EXPECT_EQ(hull->getVertexCount(), 8u);
}

std::vector<Vector4> gaussianCloud(int n, f32 sphereRadius) {
    std::mt19937 rng(5);
    std::normal_distribution<f32> g(0.0f, 1.0f);
    std::vector<Vector4> cloud;
    for (int i = 0; i < n; ++i) {
        const Vector4 p(g(rng), g(rng), g(rng));
        cloud.push_back(sphereRadius > 0.0f ? p * (sphereRadius / length(p)) : p * 0.3f);
    }
    return cloud;
}

// Inside a ball few of 10,000 points are hull vertices.
TEST_F(ConvexHullTest, LargeCloudGivesASmallHull) {
    const std::vector<Vector4> ball = gaussianCloud(10000, 0.0f);
    auto hull = hullOf(flatten(ball));
    ASSERT_TRUE(hull);
    EXPECT_GE(hull->getVertexCount(), 4u);
    EXPECT_LT(hull->getVertexCount(), 1000u);
}

// On a sphere all 70,000 are: more than 16-bit indices name.
TEST_F(ConvexHullTest, HullBeyondSixteenBitIndicesIsRefused) {
    std::unique_ptr<phTriangleStore> all(ConvexHullBuilder::makeHullStore(gaussianCloud(70000, 10.0f)));
    EXPECT_FALSE(all);
}

}  // namespace
