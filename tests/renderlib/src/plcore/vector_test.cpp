/*
 * Checks the table-based square roots, normalisation, and the point and vector transforms of the
 * math module. Most tests run on a started engine through the Vectors fixture, which also lets
 * them read the pending error. The transform test swaps in its own routines and puts the built-in
 * ones back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../startedengine.h"
#include "renderlib/src/plcore/matrix.h"
#include "renderlib/src/plcore/vector.h"

namespace {

class Vectors : public StartedEngine {};

TEST_F(Vectors, TableSquareRootsAreExactOnPowersOfFourAndCloseElsewhere) {
    EXPECT_EQ(ScalarSqrt(4.0f), 2.0f);
    EXPECT_EQ(ScalarSqrt(1.0f), 1.0f);
    EXPECT_EQ(ScalarSqrt(0.25f), 0.5f);
    EXPECT_EQ(ScalarInvSqrt(4.0f), 0.5f);
    EXPECT_EQ(ScalarSqrt(0.0f), 0.0f);
    EXPECT_EQ(ScalarInvSqrt(0.0f), 0.0f);
    // Eleven mantissa bits of table: a few parts in ten thousand.
    for (f32 x : {2.0f, 3.0f, 0.5f, 1.9999f, 3.9999f, 1e-6f, 12345.678f, 7e20f}) {
        // The tolerance scales with the result, so it is a relative error for 1e-6 as well as for
        // 7e20.
        EXPECT_NEAR(ScalarSqrt(x), std::sqrt(x), std::sqrt(x) * 3e-4f) << x;
        EXPECT_NEAR(ScalarInvSqrt(x), 1.0f / std::sqrt(x), 3e-4f / std::sqrt(x)) << x;
    }
}

TEST_F(Vectors, NormalizeGivesTheLengthAndAUnitVector) {
    const Vector3 in{3.0f, 0.0f, 4.0f};
    Vector3 out;
    EXPECT_NEAR(VectorNormalize(&out, &in), 5.0f, 5e-3f);
    EXPECT_NEAR(out.x, 0.6f, 1e-3f);
    EXPECT_NEAR(out.z, 0.8f, 1e-3f);
    EXPECT_EQ(TakeError(), NoError);

    const Vector2 flat{6.0f, 8.0f};
    EXPECT_NEAR(VectorLength2d(&flat), 10.0f, 1e-2f);
}

TEST_F(Vectors, NormalizingZeroWritesZeroAndRecordsTheError) {
    const Vector3 zero{0.0f, 0.0f, 0.0f};
    // Starts at ones so that the zeros below prove the output was written.
    Vector3 out{1.0f, 1.0f, 1.0f};
    EXPECT_EQ(VectorNormalize(&out, &zero), 0.0f);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_EQ(TakeError(), CoreError(ErrZeroVector));
}

// Ignores the matrix, so a negated x shows that this routine ran.
Vector3* MirrorX(Vector3* out, const Vector3* in, i32 count, const Matrix*) {
    for (i32 i = 0; i < count; ++i) out[i] = {-in[i].x, in[i].y, in[i].z};
    return out;
}

TEST_F(Vectors, TransformsPointsAndVectorsInPlaceThroughReplaceableRoutines) {
    Matrix m;
    MatrixSetIdentity(&m);
    // A quarter turn about z: (1, 2, 3) becomes 1*right + 2*up + 3*at = (-2, 1, 3), and adding pos
    // gives (8, 21, 33).
    m.right = {0.0f, 1.0f, 0.0f};
    m.up = {-1.0f, 0.0f, 0.0f};
    m.pos = {10.0f, 20.0f, 30.0f};
    m.flags = MatrixFlagOrthonormal;

    std::vector<Vector3> points{{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}};
    VectorTransformPoints(points.data(), points.data(), 2, &m);
    EXPECT_EQ(points[0].x, 8.0f);
    EXPECT_EQ(points[0].y, 21.0f);
    EXPECT_EQ(points[0].z, 33.0f);
    EXPECT_EQ(points[1].x, 10.0f);

    Vector3 v{1.0f, 2.0f, 3.0f};
    // Vectors skip the translation, so pos must leave no trace here.
    VectorTransformVectors(&v, &v, 1, &m);
    EXPECT_EQ(v.x, -2.0f);
    EXPECT_EQ(v.y, 1.0f);
    EXPECT_EQ(v.z, 3.0f);

    ASSERT_EQ(VectorSetTransformFunctions(MirrorX, MirrorX), 1);
    Vector3 p{1.0f, 2.0f, 3.0f};
    VectorTransformPoints(&p, &p, 1, &m);
    EXPECT_EQ(p.x, -1.0f);
    // Null brings back the built-in routines. The point is now (-1, 2, 3), and its x becomes -2 +
    // 10 = 8.
    ASSERT_EQ(VectorSetTransformFunctions(nullptr, nullptr), 1);
    VectorTransformPoints(&p, &p, 1, &m);
    EXPECT_EQ(p.x, 8.0f);
}

TEST(VectorsOutsideTheEngine, SquareRootsStillWork) {
    EXPECT_EQ(ScalarSqrt(9.0f), 3.0f);
    EXPECT_EQ(ScalarInvSqrt(0.0f), 0.0f);
}

}  // namespace
