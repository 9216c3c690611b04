/*
 * Checks the dense matrix routines on small fixed inputs: inverses by multiplying them back
 * against the source, matrix-vector products and perpendicular vectors against values worked out
 * by hand. The 3 x 3 and general inversions work in place, so the tests keep an untouched source
 * to compare with, while the 2 x 2 one writes to a separate output. A result of 0 means inverted
 * and 1 refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "phdynamics/constraint/densematrix.h"

namespace {

// The product of m and its inverse, both n x n with the given stride.
void expectInverse(const f32* m, const f32* inverse, int n, int stride) {
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            f32 sum = 0.0f;
            // Element (r, c) lies at r * stride + c. With n = 5 and stride = 6 the sixth float of
            // a row is padding and is not read.
            for (int k = 0; k < n; ++k) sum += m[r * stride + k] * inverse[k * stride + c];
            EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-4f) << r << "," << c;
        }
    }
}

TEST(DenseMatrixTest, WellConditionedMatricesInvert) {
    // Symmetric positive definite, as effective-mass matrices are.
    const f32 m2[4] = {4.0f, 1.0f, 1.0f, 3.0f};
    f32 inv2[4];
    ASSERT_EQ(DenseMatrix::invert2x2(m2, 2, inv2, 2, 0.0f), 0);
    expectInverse(m2, inv2, 2, 2);

    const f32 m3[9] = {5.0f, 1.0f, 0.5f, 1.0f, 4.0f, -1.0f, 0.5f, -1.0f, 3.0f};
    f32 inv3[9];
    std::copy(m3, m3 + 9, inv3);
    ASSERT_EQ(DenseMatrix::invert3x3(inv3, 3, 0.0f), 0);
    expectInverse(m3, inv3, 3, 3);

    // A 5 x 5 whose first pivot is 0: only row exchanges reach it.
    const int n = 5, stride = 6;
    f32 m5[n * stride] = {};
    // The diagonal becomes 0, 7, 8, 9, 10 and the rest 1 / (1 + r + c), such as 1/2 at (0, 1), so
    // the matrix is regular in spite of its zero corner.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) m5[r * stride + c] = r == c ? (r == 0 ? 0.0f : 6.0f + r) : 1.0f / (1 + r + c);
    f32 inv5[n * stride];
    std::copy(m5, m5 + n * stride, inv5);
    ASSERT_EQ(DenseMatrix::invert(inv5, n, stride), 0);
    expectInverse(m5, inv5, n, stride);
}

TEST(DenseMatrixTest, SingularAndNonFiniteMatricesAreRefusedAndLeftAlone) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct Case {
        const char* name;
        f32 m[9];
    };
    // The reciprocal of 1e-39 is 1e39, beyond the largest float of about 3.4e38, so the last case
    // has an inverse that cannot be stored.
    const Case cases[] = {
        {"zero", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"rank one", {1, 2, 3, 2, 4, 6, 3, 6, 9}},
        {"not a number", {1, 0, 0, 0, nan, 0, 0, 0, 1}},
        {"overflowing inverse", {1e-39f, 0, 0, 0, 1e-39f, 0, 0, 0, 1e-39f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f32 m[9];
        std::copy(c.m, c.m + 9, m);
        EXPECT_EQ(DenseMatrix::invert3x3(m, 3, 0.0f), 1);
        // Runs on the same m as the call above, so it also depends on that refusal having left m
        // intact.
        EXPECT_EQ(DenseMatrix::invert(m, 3, 3), 1);
        // NaN compares unequal to itself, so a NaN that stayed in place needs the second test.
        for (int i = 0; i < 9; ++i) EXPECT_TRUE(m[i] == c.m[i] || (std::isnan(m[i]) && std::isnan(c.m[i])));
        f32 out[4] = {7, 7, 7, 7};
        // The upper left 2 x 2 block of each case; for "rank one" it is {1, 2, 2, 4}, whose
        // determinant is 4 - 4 = 0.
        const f32 m2[4] = {c.m[0], c.m[1], c.m[3], c.m[4]};
        EXPECT_EQ(DenseMatrix::invert2x2(m2, 2, out, 2, 0.0f), 1);
        EXPECT_EQ(out[0], 7.0f);
    }
}

TEST(DenseMatrixTest, EpsilonZeroRefusesOnlySingularMatrices) {
    // A tiny but regular effective mass (a very heavy body).
    f32 m[9] = {1e-6f, 0, 0, 0, 1e-6f, 0, 0, 0, 1e-6f};
    EXPECT_EQ(DenseMatrix::invert3x3(m, 3, 0.0f), 0);
    EXPECT_FLOAT_EQ(m[0], 1e6f);
    // With a tolerance, a determinant below epsilon cubed is refused.
    f32 small[9] = {1e-2f, 0, 0, 0, 1e-2f, 0, 0, 0, 1e-2f};
    // The determinant is 0.01 cubed = 1e-6, below 0.2 cubed = 8e-3.
    EXPECT_EQ(DenseMatrix::invert3x3(small, 3, 0.2f), 1);
    EXPECT_EQ(small[0], 1e-2f);
}

TEST(DenseMatrixTest, MultiplyAndMultiplyTransposed) {
    const f32 m[8] = {1, 2, 0, 0, 3, 4, 0, 0};  // 2 x 2, stride 4
    const f32 v[2] = {1, -1};
    f32 out[2];
    // Row by row: 1 - 2 = -1 and 3 - 4 = -1. The transposed product below goes down the columns: 1
    // - 3 = -2 and 2 - 4 = -2.
    DenseMatrix::multiply(m, 2, 4, v, out);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], -1.0f);
    DenseMatrix::multiplyTransposed(m, 2, 4, v, out);
    EXPECT_EQ(out[0], -2.0f);
    EXPECT_EQ(out[1], -2.0f);
}

TEST(DenseMatrixTest, PerpendicularVectors) {
    struct Case {
        Vector4 v, expected;
    };
    // Results have unit length: (1, 0, 0) x (0, 0, 2) is (0, -2, 0), expected as (0, -1, 0).
    const Case cases[] = {
        {Vector4(0, 0, 2), Vector4(0, -1, 0)},      // cross((1, 0, 0), v)
        {Vector4(0.57f, 0, 0), Vector4(0, 0, -1)},  // |x| = 0.57 takes (0, 1, 0)
        {Vector4(0.5f, 0, 0), Vector4(0, 0, 0)},    // parallel to (1, 0, 0): no perpendicular
        {Vector4(0, 0, 0), Vector4(0, 0, 0)},
    };
    for (const Case& c : cases) {
        const Vector4 p = perpendicular(c.v);
        EXPECT_NEAR(p.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-6f);
    }
}

}  // namespace
