// The nearest point of a simplex to the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "phcollide/simplexsolver.h"

namespace {

// Checks that SimplexSolver::solve reduces a simplex of one to four points to the smallest subset
// holding the point nearest the origin. The solver works in place: kept points and their support
// pointers end up at the front, size shrinks to match, and weights and the nearest point are
// written beside them. It returns false when a tetrahedron encloses the origin or the size is out
// of range. The remaining tests cover equal weights, refused sizes and NaN input.
struct SolveCase {
    const char* name;
    std::vector<Vector4> points;
    bool solved;
    int keptSize;
    Vector4 nearest;
};

TEST(SimplexSolverTest, KeepsTheSubsetNearestTheOrigin) {
    // Several entries are the same tetrahedron with its points reordered, so that the kept face or
    // edge sits at different indices and the survivors have to be moved forward. In the triangle
    // face the weights are 1/4, 1/4 and 1/2. For an unsolved case keptSize and nearest aren't
    // looked at.
    const SolveCase cases[] = {
        {"point", {{2, 0, 0}}, true, 1, {2, 0, 0}},
        {"segment whose first end is nearest", {{1, 0, 0}, {3, 0, 0}}, true, 1, {1, 0, 0}},
        {"segment whose second end is nearest", {{3, 0, 0}, {1, 0, 0}}, true, 1, {1, 0, 0}},
        {"segment over the origin", {{-1, 1, 0}, {1, 1, 0}}, true, 2, {0, 1, 0}},
        {"triangle face", {{1, -1, 1}, {-1, -1, 1}, {0, 1, 1}}, true, 3, {0, 0, 1}},
        {"triangle edge", {{1, 1, 0}, {-1, 1, 0}, {0, 3, 0}}, true, 2, {0, 1, 0}},
        {"tetrahedron face", {{1, -1, 1}, {-1, -1, 1}, {0, 1, 1}, {0, 0, 3}}, true, 3, {0, 0, 1}},
        {"face without the third point", {{1, -1, 1}, {-1, -1, 1}, {0, 0, 3}, {0, 1, 1}}, true, 3, {0, 0, 1}},
        {"face without the first point", {{0, 0, 3}, {1, -1, 1}, {-1, -1, 1}, {0, 1, 1}}, true, 3, {0, 0, 1}},
        {"tetrahedron edge of the last two points", {{0, 3, 1}, {0, 3, -1}, {-1, 1, 0}, {1, 1, 0}}, true, 2, {0, 1, 0}},
        {"tetrahedron edge of the first two points", {{-1, 1, 0}, {1, 1, 0}, {0, 3, 1}, {0, 3, -1}}, true, 2, {0, 1, 0}},
        {"tetrahedron edge of the middle points", {{0, 3, 1}, {-1, 1, 0}, {1, 1, 0}, {0, 3, -1}}, true, 2, {0, 1, 0}},
        {"tetrahedron edge of the first and last points", {{-1, 1, 0}, {0, 3, 1}, {0, 3, -1}, {1, 1, 0}}, true, 2,
         {0, 1, 0}},
        {"tetrahedron edge of the second and last points", {{0, 3, 1}, {-1, 1, 0}, {0, 3, -1}, {1, 1, 0}}, true, 2,
         {0, 1, 0}},
        {"tetrahedron vertex", {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}, {1, 1, 2}}, true, 1, {1, 1, 1}},
        {"tetrahedron around the origin", {{1, -1, -1}, {-1, -1, -1}, {0, 1, -1}, {0, 0, 1}}, false, 0, {}},
        {"repeated point", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, true, 1, {1, 1, 0}},
    };
    for (const SolveCase& c : cases) {
        SimplexCache simplex;
        Vector4 points[SimplexCache::MAX_SIZE];
        // Only the addresses of the tags matter: each one marks the original index of a point on
        // the A side.
        const Vector4 tags[SimplexCache::MAX_SIZE];
        for (size_t i = 0; i < c.points.size(); ++i) {
            points[i] = c.points[i];
            simplex.supportA[i] = &tags[i];
            simplex.supportB[i] = &c.points[i];
        }
        simplex.size = static_cast<i32>(c.points.size());
        f32 weights[SimplexCache::MAX_SIZE] = {};
        Vector4 nearest;
        ASSERT_EQ(SimplexSolver::solve(points, simplex, weights, nearest), c.solved) << c.name;
        if (!c.solved) continue;
        ASSERT_EQ(simplex.size, c.keptSize) << c.name;
        Vector4 v;
        f32 sum = 0.0f;
        for (int i = 0; i < simplex.size; ++i) {
            // Rounding depends on the order of a float sum, so reordering this accumulation could
            // break the exact comparison with nearest below.
            v += points[i] * weights[i];
            sum += weights[i];
            // Strictly positive: a point that adds nothing to the result must have been dropped,
            // not kept with weight 0.
            EXPECT_GT(weights[i], 0.0f) << c.name;
            // Support pointers moved with their points.
            EXPECT_EQ(simplex.supportA[i] - tags, simplex.supportB[i] - c.points.data()) << c.name;
            // Points are moved, not recomputed, so each must still equal its source exactly.
            EXPECT_EQ(lengthSquared(points[i] - *simplex.supportB[i]), 0.0f) << c.name;
        }
        EXPECT_NEAR(sum, 1.0f, 1e-6f) << c.name;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(v[k], c.nearest[k], 1e-5f) << c.name << " axis " << k;
            // The nearest point answered is the kept points' weighted sum, to the bit.
            EXPECT_EQ(nearest[k], v[k]) << c.name << " axis " << k;
        }
    }
}

TEST(SimplexSolverTest, SegmentWeightsAreEqualAcrossTheOrigin) {
    SimplexCache simplex;
    // The ends mirror each other about x = 0, so the nearest point (0, 1, 0) is the midpoint.
    Vector4 points[SimplexCache::MAX_SIZE] = {{-1, 1, 0}, {1, 1, 0}};
    simplex.size = 2;
    f32 weights[SimplexCache::MAX_SIZE];
    Vector4 nearest;
    ASSERT_TRUE(SimplexSolver::solve(points, simplex, weights, nearest));
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    EXPECT_FLOAT_EQ(weights[1], 0.5f);
}

TEST(SimplexSolverTest, RefusesSizesOutsideOneToFour) {
    Vector4 points[SimplexCache::MAX_SIZE];
    f32 weights[SimplexCache::MAX_SIZE];
    Vector4 nearest;
    // An empty simplex, one with more than four points and a negative size must each be refused.
    for (i32 size : {0, 5, -1}) {
        SimplexCache simplex;
        simplex.size = size;
        EXPECT_FALSE(SimplexSolver::solve(points, simplex, weights, nearest)) << size;
    }
}

TEST(SimplexSolverTest, NotANumberKeepsAPointWithFiniteWeights) {
    SimplexCache simplex;
    const f32 nan = std::nanf("");
    // Comparisons with NaN are false, so a solver that picks its region by comparing can match
    // none of them. It must still succeed and keep something usable.
    Vector4 points[SimplexCache::MAX_SIZE] = {{nan, 0, 0}, {1, 2, 3}, {0, nan, 1}};
    simplex.size = 3;
    f32 weights[SimplexCache::MAX_SIZE];
    Vector4 nearest;
    ASSERT_TRUE(SimplexSolver::solve(points, simplex, weights, nearest));
    // With a size of 0 the loop below would check nothing and the test would pass.
    ASSERT_GE(simplex.size, 1);
    for (int i = 0; i < simplex.size; ++i) EXPECT_TRUE(std::isfinite(weights[i]));
}

}  // namespace
