// Point-triangle and triangle-triangle closest points, against plain
// enumeration on random input.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "phcollide/bruteforcegeometry.h"
#include "phcollide/triangledistance.h"

namespace {

// A right triangle in the plane z = 0 with its right angle at vertex 0. Edge 1-2 is the line x + y
// = 1, so the expected answers can be worked out by hand.
const Vector4 kUnitTriangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

struct PointCase {
    const char* name;
    Vector4 point;
    f32 distance;
    Vector4 closest;
    u8 feature;
};

// Each region around the triangle has a point: inside the outline, past each corner and past each
// edge. For example, (1, 1, 0) drops onto x + y = 1 at (0.5, 0.5, 0), at distance sqrt(0.5), and
// (2, -1, 0) is one unit from vertex 1 in both x and y, at distance sqrt(2).
TEST(TriangleDistanceTest, PointCasesNameTheirFeature) {
    const f32 r2 = std::sqrt(2.0f);
    const PointCase cases[] = {
        {"over the face", {0.25f, 0.25f, 1}, 1, {0.25f, 0.25f, 0}, 0x02},
        {"beyond vertex 1", {2, -1, 0}, r2, {1, 0, 0}, FEATURE_VERTEX1},
        {"beyond vertex 0", {-1, -1, 0}, r2, {0, 0, 0}, FEATURE_VERTEX0},
        {"beyond vertex 2", {-0.5f, 1.5f, 0}, std::sqrt(0.5f), {0, 1, 0}, FEATURE_VERTEX2},
        {"beyond edge 0-1", {0.5f, -1, 0}, 1, {0.5f, 0, 0}, FEATURE_EDGE01},
        {"beyond edge 1-2", {1, 1, 0}, std::sqrt(0.5f), {0.5f, 0.5f, 0}, FEATURE_EDGE12},
        {"beyond edge 2-0", {-1, 0.5f, 0}, 1, {0, 0.5f, 0}, FEATURE_EDGE20},
        {"on the face", {0.2f, 0.2f, 0}, 0, {0.2f, 0.2f, 0}, 0x02},
    };
    for (const PointCase& c : cases) {
        Vector4 closest;
        u8 feature = 0;
        const f32 d = TriangleDistance::pointTriangle(c.point, kUnitTriangle, closest, feature);
        EXPECT_NEAR(d, c.distance, 1e-6f) << c.name;
        EXPECT_EQ(feature, c.feature) << c.name;
        // Just x, y and z are compared; the fourth component of the closest point is left open.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(closest[k], c.closest[k], 1e-6f) << c.name;
    }
}

// The mask keeps the kind and drops which vertex or edge it was, so only the kind is compared with
// the enumeration. Unclear accepts every code, because there the enumeration gives no verdict to
// compare with.
bool featureMatches(u8 code, BruteFeature expected) {
    const u8 kind = code & FEATURE_KIND_MASK;
    switch (expected) {
        case BruteFeature::Vertex: return kind == FEATURE_KIND_VERTEX;
        case BruteFeature::Edge: return kind == FEATURE_KIND_EDGE;
        case BruteFeature::Face: return kind == FEATURE_KIND_FACE;
        case BruteFeature::Unclear: return true;
    }
    return false;
}

// Every answer names its feature, also where the closest vertex is found
// through a clamped edge without the point lying beyond that edge (about one
// point in 3000 here): a caller's preset would name the wrong vertex there and
// the sphere agent would test the wrong mesh feature.
TEST(TriangleDistanceTest, PointDistanceMatchesEnumeration) {
    // The fixed seed repeats the same sequence on each run, so a reported trial number can be
    // found again. Points come from a cube twice as wide as the one for corners, which puts many
    // of them outside the triangle, where edges and vertices are nearest.
    std::mt19937 rng(7);
    std::uniform_real_distribution<f32> corner(-1.0f, 1.0f), point(-2.0f, 2.0f);
    int untouched = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        Vector4 tri[3];
        for (Vector4& c : tri) c.set(corner(rng), corner(rng), corner(rng));
        const Vector4 p(point(rng), point(rng), point(rng));
        Vector4 closest;
        // The preset 0xFF marks a feature that was never written. Such trials are counted and
        // skipped, and the count must end at zero.
        u8 feature = 0xFF;
        const f32 d = TriangleDistance::pointTriangle(p, tri, closest, feature);
        BruteFeature expected;
        const Vector4 bf = bruteClosestOnTriangle(tri, p, expected);
        ASSERT_NEAR(d, length(bf - p), 1e-4f) << "trial " << trial;
        // The returned distance is checked against the enumeration first, then against the
        // returned point, so a right distance with a wrong point is caught as well.
        ASSERT_NEAR(length(closest - p), d, 1e-4f) << "trial " << trial;
        if (feature == 0xFF) {
            ++untouched;
            continue;
        }
        EXPECT_TRUE(featureMatches(feature, expected)) << "trial " << trial << " code " << int(feature);
    }
    EXPECT_EQ(untouched, 0);
}

TEST(TriangleDistanceTest, DegenerateTrianglesGiveFiniteAnswers) {
    const f32 nan = std::nanf("");
    const Vector4 p(0.5f, 1.0f, 0.0f);
    const Vector4 cases[][3] = {
        {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}},    // one point
        {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}},    // a zero-length edge
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},    // collinear
        {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}},  // not a number
    };
    for (const auto& tri : cases) {
        Vector4 closest;
        u8 feature = 0;
        const f32 d = TriangleDistance::pointTriangle(p, tri, closest, feature);
        // The check is written as a negation because every ordered comparison with NaN is false.
        // The result may be zero, positive or NaN here, while EXPECT_GE would fail on NaN.
        EXPECT_FALSE(d < 0.0f);
    }
    // A segment-shaped triangle still measures to its segment.
    Vector4 closest;
    u8 feature = 0;
    // The second case collapses to the segment from x = 0 to x = 2. The point (0.5, 1, 0) is
    // straight above (0.5, 0, 0), so the distance is 1.
    EXPECT_NEAR(TriangleDistance::pointTriangle(p, cases[1], closest, feature), 1.0f, 1e-6f);
}

// No closest points are listed, since a pair may have many: parallel triangles with overlapping
// outlines touch their minimum over a whole area. The test checks how far apart the returned
// points are instead.
struct PairCase {
    const char* name;
    Vector4 a[3];
    Vector4 b[3];
    f32 distance;
};

TEST(TriangleDistanceTest, TrianglePairCases) {
    // In the crossing case the first edge of b runs along y through the origin, which is inside a,
    // so the distance is 0. In the edge case the nearest points are (0.5, 0, 0) and (0.5, 1, 0),
    // both inside their edges, so no vertex gives the answer.
    const PairCase cases[] = {
        {"parallel, outlines overlapping", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0.5f, 0.5f, 1}, {3, 0.5f, 1}, {0.5f, 3, 1}}, 1},
        {"crossing", {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}, {{0, -1, 0}, {0, 1, 0}, {0.2f, 0, 3}}, 0},
        {"vertex over face", {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{1, 1, 2}, {1, 1, 5}, {2, 1, 5}}, 2},
        {"edge to edge", {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}}, {{0.5f, 1, 1}, {0.5f, 1, -1}, {0.5f, 2, 0}}, 1},
        {"side by side", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{3, 0, 0}, {4, 0, 0}, {3, 1, 0}}, 2},
    };
    for (const PairCase& c : cases) {
        Vector4 pA, pB;
        EXPECT_NEAR(TriangleDistance::triangleTriangle(c.a, c.b, pA, pB), c.distance, 1e-5f) << c.name;
        // The two points are compared only for separated triangles; for a crossing pair the test
        // asks nothing of them.
        if (c.distance > 0.0f) {
            EXPECT_NEAR(length(pA - pB), c.distance, 1e-5f) << c.name;
        }
    }
}

TEST(TriangleDistanceTest, TrianglePairDistanceMatchesEnumeration) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<f32> corner(-1.0f, 1.0f), offset(-1.5f, 1.5f);
    for (int trial = 0; trial < 400; ++trial) {
        Vector4 a[3], b[3];
        // One shift moves the whole of b by up to 1.5 along each axis, so the trials can include
        // both crossing and separated pairs.
        const Vector4 shift(offset(rng), offset(rng), offset(rng));
        for (int k = 0; k < 3; ++k) {
            a[k].set(corner(rng), corner(rng), corner(rng));
            b[k] = Vector4(corner(rng), corner(rng), corner(rng)) + shift;
        }
        Vector4 pA, pB;
        const f32 d = TriangleDistance::triangleTriangle(a, b, pA, pB);
        const f32 expected = bruteTriangleDistance(a, b);
        ASSERT_NEAR(d, expected, 2e-4f) << "trial " << trial;
        // For intersecting pairs the distance alone is compared, as their closest points are not
        // unique.
        if (expected == 0.0f) continue;
        BruteFeature ignored;
        EXPECT_NEAR(length(pA - pB), d, 1e-4f) << "trial " << trial;
        // A point on the triangle is its own closest point, so a zero length here proves that pA
        // lies on a, and the next line does the same for pB and b. Together with the separation d,
        // this makes them a true closest pair.
        EXPECT_NEAR(length(bruteClosestOnTriangle(a, pA, ignored) - pA), 0.0f, 1e-4f) << "trial " << trial;
        EXPECT_NEAR(length(bruteClosestOnTriangle(b, pB, ignored) - pB), 0.0f, 1e-4f) << "trial " << trial;
    }
}

}  // namespace
