/*
 * Checks the matrix routines on small cases worked out by hand. Matrices act on row vectors, so
 * the product of a and b applies a first, then b. Each matrix carries flags that say what is known
 * of its rows: 0x1 for unit length, 0x2 for orthogonal and 0x20000 for identity. Routines pick
 * short cuts by these flags without looking at the rows, so the tests check flags as closely as
 * values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../startedengine.h"
#include "renderlib/src/plcore/matrix.h"

namespace {

class Matrices : public StartedEngine {};

// Sets rows and flags independently, so a test can state flags that do not fit the rows. The
// constants below are built with it before the engine starts.
Matrix Rows(Vector3 right, Vector3 up, Vector3 at, Vector3 pos, u32 flags) {
    Matrix m;
    MatrixSetIdentity(&m);
    m.right = right;
    m.up = up;
    m.at = at;
    m.pos = pos;
    m.flags = flags;
    return m;
}

// A tolerance of 0 demands equal values; the default leaves room for rounding in rotations and
// inverses.
void ExpectNear(const Vector3& v, Vector3 expected, f32 tolerance = 2e-3f) {
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

void ExpectIdentityRows(const Matrix& m, f32 tolerance = 2e-3f) {
    ExpectNear(m.right, {1, 0, 0}, tolerance);
    ExpectNear(m.up, {0, 1, 0}, tolerance);
    ExpectNear(m.at, {0, 0, 1}, tolerance);
    ExpectNear(m.pos, {0, 0, 0}, tolerance);
}

// Compares all bytes including the flags, so 0 and -0 count as different.
bool SameWords(const Matrix& a, const Matrix& b) { return std::memcmp(&a, &b, sizeof(Matrix)) == 0; }

// Rotation by 90 degrees about z: x goes to y.
const Matrix quarterTurn = Rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}, MatrixFlagOrthonormal);
const Matrix moved = Rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 0, 0}, MatrixFlagOrthonormal);
// The rows are orthogonal, but the flags claim nothing, which sends this matrix down the general
// paths.
const Matrix stretched = Rows({2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {0, 0, 0}, 0);

TEST_F(Matrices, CreateGivesAnIdentityFromTheFreeList) {
    Matrix* m = MatrixCreate();
    ASSERT_NE(m, nullptr);
    // The identity bit together with those for unit and orthogonal rows.
    EXPECT_EQ(m->flags, 0x20003u);
    ExpectIdentityRows(*m, 0.0f);
    EXPECT_EQ(MatrixDestroy(m), 1);
}

TEST_F(Matrices, MultiplyTakesIdentityShortCutsAndAndsTheFlags) {
    Matrix identity;
    MatrixSetIdentity(&identity);
    // The short cut trusts the flag, whatever the rows hold.
    const Matrix flaggedIdentity = Rows({9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, 0x20003);
    struct Case {
        const char* name;
        Matrix a, b;
        u32 flags;
        Vector3 right, pos;
    };
    // Without a short cut the product keeps a flag if both operands have it: 0x1 and 0x2 leave
    // 0x0. Order shows in the position: moved then turned carries 5 on x to 5 on y, while turned
    // then moved leaves it on x.
    const Case cases[] = {
        {"identity x moved copies b", identity, moved, 0x3, {1, 0, 0}, {5, 0, 0}},
        {"moved x identity copies a", moved, identity, 0x3, {1, 0, 0}, {5, 0, 0}},
        {"flagged a copies b", flaggedIdentity, quarterTurn, 0x3, {0, 1, 0}, {0, 0, 0}},
        {"flagged b copies a", stretched, flaggedIdentity, 0x0, {2, 0, 0}, {0, 0, 0}},
        {"moved then turned", moved, quarterTurn, 0x3, {0, 1, 0}, {0, 5, 0}},
        {"turned then moved", quarterTurn, moved, 0x3, {0, 1, 0}, {5, 0, 0}},
        {"moved then stretched", moved, stretched, 0x0, {2, 0, 0}, {10, 0, 0}},
        {"unit rows and orthogonal rows", Rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0x1),
         Rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0x2), 0x0, {1, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix out;
        MatrixMultiply(&out, &c.a, &c.b);
        EXPECT_EQ(out.flags, c.flags);
        ExpectNear(out.right, c.right, 0.0f);
        ExpectNear(out.pos, c.pos, 0.0f);
    }
}

TEST_F(Matrices, MultiplyMayWriteOverAnOperand) {
    Matrix m = moved;
    // The result must be complete before it is stored, as the output is also the left operand.
    MatrixMultiply(&m, &m, &quarterTurn);
    ExpectNear(m.pos, {0, 5, 0}, 0.0f);
    ExpectNear(m.up, {-1, 0, 0}, 0.0f);
}

i32 multiplyCalls;
// Takes a's rows and b's position, which for stretched and moved equals the true product.
void CountingMultiply(Matrix* out, const Matrix* a, const Matrix* b) {
    ++multiplyCalls;
    *out = *a;
    out->pos = b->pos;
}

TEST_F(Matrices, MultiplyGoesThroughTheInstalledRoutineOnlyWithoutShortCut) {
    multiplyCalls = 0;
    ASSERT_EQ(MatrixSetMultiplyFunction(CountingMultiply), 1);
    Matrix identity, out;
    MatrixSetIdentity(&identity);
    // The identity flag settles this product before the installed routine is reached.
    MatrixMultiply(&out, &identity, &moved);
    EXPECT_EQ(multiplyCalls, 0);
    MatrixMultiply(&out, &stretched, &moved);
    EXPECT_EQ(multiplyCalls, 1);
    EXPECT_EQ(out.right.x, 2.0f);
    // Null brings the built-in routine back.
    ASSERT_EQ(MatrixSetMultiplyFunction(nullptr), 1);
    MatrixMultiply(&out, &stretched, &moved);
    EXPECT_EQ(multiplyCalls, 1);
    ExpectNear(out.pos, {5, 0, 0}, 0.0f);
}

TEST_F(Matrices, RotateReplacesPreAndPostConcatenates) {
    // The length of 2 shows that the axis need not be a unit vector.
    const Vector3 axis{0, 0, 2};
    Matrix m = moved;
    ASSERT_EQ(MatrixRotate(&m, &axis, 90.0f, CombineReplace), &m);
    ExpectNear(m.right, {0, 1, 0});
    ExpectNear(m.up, {-1, 0, 0});
    // Replacing discards the old position too.
    ExpectNear(m.pos, {0, 0, 0}, 0.0f);
    EXPECT_EQ(m.flags, 0x3u);

    struct Case {
        OpCombineType combine;
        Matrix start;
        Vector3 pos;
        u32 flags;
    };
    const Case cases[] = {
        // Post: the position turns with the rows.
        {CombinePostConcat, moved, {0, 5, 0}, 0x3},
        // Pre: the rotation happens in the matrix's own frame.
        {CombinePreConcat, moved, {5, 0, 0}, 0x3},
        {CombinePostConcat, stretched, {0, 0, 0}, 0x0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combine);
        Matrix r = c.start;
        MatrixRotate(&r, &axis, 90.0f, c.combine);
        // After the position turns, 5 on x becomes 5 on y; rotating first leaves it alone.
        ExpectNear(r.pos, c.pos);
        EXPECT_EQ(r.flags, c.flags);
    }
    // Unequal scales tell the two orders apart. Rotating first turns x into y, which is then
    // stretched by 3; rotating last turns an x already stretched by 2.
    Matrix s = stretched;
    MatrixRotate(&s, &axis, 90.0f, CombinePreConcat);
    ExpectNear(s.right, {0, 3, 0});
    s = stretched;
    MatrixRotate(&s, &axis, 90.0f, CombinePostConcat);
    ExpectNear(s.right, {0, 2, 0});
}

TEST_F(Matrices, RotatingAnIdentityReplacesIt) {
    Matrix m;
    MatrixSetIdentity(&m);
    const Vector3 axis{1, 0, 0};
    MatrixRotate(&m, &axis, 90.0f, CombinePreConcat);
    // The identity bit must go, or the next multiply would skip this rotation.
    EXPECT_EQ(m.flags, 0x3u);
    ExpectNear(m.up, {0, 0, 1});
}

TEST_F(Matrices, BadCombineTypeIsRefusedAndLeavesTheMatrix) {
    const Vector3 v{1, 2, 3};
    Matrix m = moved;
    // 3 and -1 lie outside the combine types and must be caught before anything is written.
    EXPECT_EQ(MatrixRotate(&m, &v, 30.0f, static_cast<OpCombineType>(3)), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrInvalidEnum));
    EXPECT_EQ(MatrixScale(&m, &v, static_cast<OpCombineType>(3)), nullptr);
    EXPECT_EQ(MatrixTranslate(&m, &v, static_cast<OpCombineType>(-1)), nullptr);
    EXPECT_TRUE(SameWords(m, moved));
}

TEST_F(Matrices, ScaleAndTranslateFollowTheirCombineRules) {
    const Vector3 s{2, 3, 4};
    const Vector3 t{1, 2, 3};
    struct Case {
        const char* name;
        bool scale;
        OpCombineType combine;
        Matrix start;
        Vector3 right, pos;
        u32 flags;
    };
    // Scaling before the matrix multiplies whole rows, scaling after it multiplies columns and the
    // position. A translation put before goes through the rows: 1, 2, 3 along the quarter turn
    // gives (-2, 1, 3). Scaling drops the unit and orthogonal flags, translating keeps them.
    const Case cases[] = {
        {"scale replace", true, CombineReplace, moved, {2, 0, 0}, {0, 0, 0}, 0x0},
        {"scale pre keeps the position", true, CombinePreConcat, moved, {2, 0, 0}, {5, 0, 0}, 0x0},
        {"scale post scales the position", true, CombinePostConcat, moved, {2, 0, 0}, {10, 0, 0}, 0x0},
        {"scale pre of a turn", true, CombinePreConcat, quarterTurn, {0, 2, 0}, {0, 0, 0}, 0x0},
        {"scale post of a turn", true, CombinePostConcat, quarterTurn, {0, 3, 0}, {0, 0, 0}, 0x0},
        {"translate replace", false, CombineReplace, stretched, {1, 0, 0}, {1, 2, 3}, 0x3},
        {"translate pre goes along the rows", false, CombinePreConcat, quarterTurn, {0, 1, 0}, {-2, 1, 3}, 0x3},
        {"translate post adds", false, CombinePostConcat, quarterTurn, {0, 1, 0}, {1, 2, 3}, 0x3},
        {"translate keeps other flags", false, CombinePostConcat, stretched, {2, 0, 0}, {1, 2, 3}, 0x0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix m = c.start;
        // The bit is set wrongly on purpose: the routines must work on the actual rows and clear
        // it.
        m.flags |= MatrixFlagIdentity;
        ASSERT_EQ(c.scale ? MatrixScale(&m, &s, c.combine) : MatrixTranslate(&m, &t, c.combine), &m);
        ExpectNear(m.right, c.right, 0.0f);
        ExpectNear(m.pos, c.pos, 0.0f);
        EXPECT_EQ(m.flags, c.flags);
    }
}

TEST_F(Matrices, InvertsIdentityRigidAndGeneralMatrices) {
    Matrix identity;
    MatrixSetIdentity(&identity);
    Matrix out;
    ASSERT_EQ(MatrixInvert(&out, &identity), &out);
    EXPECT_TRUE(SameWords(out, identity));

    const Vector3 axis{1, 2, 3};
    const Vector3 t{4, -5, 6};
    const Vector3 s{2, 0.5f, 3};
    Matrix rigid;
    // Replacing does not read the old content, so the matrix may start uninitialized.
    MatrixRotate(&rigid, &axis, 40.0f, CombineReplace);
    MatrixTranslate(&rigid, &t, CombinePostConcat);
    Matrix general = rigid;
    // The unequal scale clears the flags, so this inverse cannot be taken as that of a rigid
    // motion.
    MatrixScale(&general, &s, CombinePreConcat);
    struct Case {
        const char* name;
        Matrix m;
        u32 flags;
    };
    for (const Case& c : {Case{"rigid", rigid, 0x3}, Case{"general", general, 0x0}}) {
        SCOPED_TRACE(c.name);
        Matrix inverse;
        ASSERT_EQ(MatrixInvert(&inverse, &c.m), &inverse);
        EXPECT_EQ(inverse.flags, c.flags);
        Matrix product;
        // Both orders of the product must give the identity.
        MatrixMultiply(&product, &c.m, &inverse);
        ExpectIdentityRows(product);
        MatrixMultiply(&product, &inverse, &c.m);
        ExpectIdentityRows(product);
        // In place gives the same.
        Matrix inPlace = c.m;
        MatrixInvert(&inPlace, &inPlace);
        EXPECT_TRUE(SameWords(inPlace, inverse));
    }
}

TEST_F(Matrices, ASingularMatrixHasNoInverse) {
    // The third row is the sum of the first two, so the determinant is 0 although no row is zero.
    const Matrix flat = Rows({1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 2, 3}, 0);
    const Matrix zero = Rows({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0);
    for (const Matrix& m : {flat, zero}) {
        Matrix out = moved;
        EXPECT_EQ(MatrixInvert(&out, &m), nullptr);
        // A failed inversion leaves the output untouched.
        EXPECT_TRUE(SameWords(out, moved));
        EXPECT_EQ(TakeError(), CoreError(ErrSingularMatrix));
    }
    // Small but regular is not singular.
    const Matrix tiny = Rows({1e-4f, 0, 0}, {0, 1e-4f, 0}, {0, 0, 1e-4f}, {0, 0, 0}, 0);
    Matrix out;
    // The determinant is only about 1e-12, so a fixed small threshold on it would wrongly refuse
    // this matrix.
    ASSERT_NE(MatrixInvert(&out, &tiny), nullptr);
    EXPECT_NEAR(out.right.x, 1e4f, 1.0f);
}

TEST_F(Matrices, OptimizeSetsTheFlagsFromTheRows) {
    const Vector3 axis{0, 1, 0};
    Matrix turned;
    MatrixRotate(&turned, &axis, 30.0f, CombineReplace);
    struct Case {
        const char* name;
        Matrix m;
        u32 flags;
    };
    // Small deviations count as identity, but a position of 0.2 does not and clears a flag that
    // was set. The sheared row (0.6, 0.8, 0) has length 1 but is not at right angles to x, which
    // leaves 0x1. Bits outside these three, such as 0x100, pass through.
    const Case cases[] = {
        {"identity", Rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0), 0x20003},
        {"almost identity", Rows({1.01f, 0, 0}, {0, 1, 0.02f}, {0, 0, 1}, {0.05f, 0, 0}, 0), 0x20003},
        {"moved", Rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0.2f, 0}, 0x20000), 0x3},
        {"turned", turned, 0x3},
        {"stretched", stretched, 0x2},
        {"sheared", Rows({1, 0, 0}, {0.6f, 0.8f, 0}, {0, 0, 1}, {0, 0, 0}, 0x3), 0x1},
        {"other bits kept", Rows({2, 0, 0}, {0, 2, 0}, {0.5f, 0, 2}, {0, 0, 0}, 0x100), 0x100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix m = c.m;
        MatrixOptimize(&m, nullptr);
        EXPECT_EQ(m.flags, c.flags);
    }
    // The squared row lengths of 4, 9 and 16 are accepted as unit under such wide bounds, while
    // the zero keeps the identity bit off.
    const MatrixTolerance loose{1000.0f, 1000.0f, 0.0f};
    Matrix m = stretched;
    MatrixOptimize(&m, &loose);
    EXPECT_EQ(m.flags, 0x3u);
    // Clears what is claimed about the rows, as needed after they are edited directly.
    MatrixMarkChanged(&m);
    EXPECT_EQ(m.flags, 0x0u);
}

}  // namespace
