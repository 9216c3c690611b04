/*
 * Checks scalar, vector and matrix helpers against results worked out by hand. The vector and
 * matrix calls fill an out argument and return a pointer that the tests dereference straight into
 * ExpectVec or ExpectMatrix, which compare component by component. Matrices act on row vectors:
 * the translation sits in row 3, and a product applies its left operand first. The random-number
 * test alone needs a started engine, which its fixture starts and stops; the other tests call the
 * helpers with no set-up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/objects/matrix.h"
#include "engine/objects/scalar.h"
#include "engine/objects/vector.h"
#include "renderlib/plugin/random/random.h"
#include "support/started_engine.h"

namespace {

constexpr f32 kPi = 3.14159265f;
// An absolute tolerance that suits components of ordinary size. Checks in degrees, or with lengths
// near 1000, use wider ones, because neighbouring f32 values near 1000 are already about 6e-5
// apart.
constexpr f32 kEps = 1e-5f;

void ExpectVec(const Vector3d& expected, const Vector3d& v) {
    EXPECT_NEAR(expected.x, v.x, kEps);
    EXPECT_NEAR(expected.y, v.y, kEps);
    EXPECT_NEAR(expected.z, v.z, kEps);
}

void ExpectMatrix(const Matrix4& expected, const Matrix4& m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(expected.m[i][j], m.m[i][j], kEps) << "row " << i << " col " << j;
}

Matrix4 Identity() {
    Matrix4 m;
    // The dereferenced result is copied into the return value before the local m goes out of
    // scope.
    return *Matrix4_Identity(&m);
}

// The result is b - a brought into one turn. Signed, it lies from -180 up to but not including
// 180, so 0 to 180 gives -180; unsigned, it is the size of the shorter way round. For example 350
// to 10 is -340, plus 360 gives 20, and 725 to 0 is -725, plus two turns gives -5. The radians
// flag switches both the inputs and the result.
TEST(Scalar, AngleDelta) {
    struct Case {
        f32 a, b;
        u32 isSigned, radians;
        f32 expected;
    } const cases[] = {
        {350, 10, 1, 0, 20},   {10, 350, 1, 0, -20},  {0, 180, 1, 0, -180},   {0, 180, 0, 0, 180},
        {350, 10, 0, 0, 20},   {10, 350, 0, 0, 20},   {-10, 10, 1, 0, 20},    {725, 0, 1, 0, -5},
        {30, 30, 1, 0, 0},     {0, 3 * kPi / 2, 1, 1, -kPi / 2},             {0, kPi / 4, 0, 1, kPi / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, Math_AngleDelta(c.a, c.b, c.isSigned, c.radians), 1e-4f)
            << c.a << " -> " << c.b << " signed " << c.isSigned << " radians " << c.radians;
}

TEST(Scalar, ApproachLerpAndPow) {
    // Approach moves by the size of the step and stops at the target. From 5 to 5.5 with step 1 it
    // lands on 5.5 without overshooting, and a step of -1 still moves toward the target, 5 to 6.
    struct Case {
        f32 current, target, step, expected;
    } const cases[] = {{5, 5.5f, 1, 5.5f}, {5, 8, -1, 6}, {5, 8, 0, 5}, {5, 2, 1, 4}, {5, 5, 1, 5}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.expected, Math_Approach(c.current, c.target, c.step));
    EXPECT_FLOAT_EQ(2.5f, Math_Lerp(2, 4, 0.25f));
    EXPECT_FLOAT_EQ(0.25f, Math_InverseLerp(2, 4, 2.5f));
    // Equal ends leave no span to divide by, so the answer is 0 whatever the value.
    EXPECT_FLOAT_EQ(0.0f, Math_InverseLerp(3, 3, 7));
    EXPECT_FLOAT_EQ(8.0f, Math_Pow(2, 3));
}

// The random plug-in's generator, on a started engine.
class RandomValues : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, but TearDown still runs.
    void SetUp() override { ASSERT_TRUE(StartAcceptingEngine(RandomPluginAttach)); }
    void TearDown() override { StopAcceptingEngine(); }
};

TEST_F(RandomValues, StayOnTheirGridAndSpreadOverTheirRange) {
    // Each minimum starts at the top of its range and each maximum at the bottom, so the draws
    // themselves must move them.
    f32 lowest = 1.0f, highest = -1.0f, lowestInRange = 20.0f, highestInRange = 10.0f;
    for (int i = 0; i < 200; ++i) {
        const f32 v = Math_RandomSigned();
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 0.9999f + kEps);
        // Signed values sit on a grid of 0.0001 starting at -1, so v = -0.5 is step 5000 and the
        // top step, 19999, is 0.9999. The tolerance of 0.01 step absorbs f32 rounding, which the
        // multiplication by 10000 magnifies.
        const f32 steps = (v + 1.0f) * 10000.0f;
        EXPECT_NEAR(std::round(steps), steps, 1e-2f);
        const f32 r = Math_RandomRange(10, 20);
        EXPECT_GE(r, 10.0f);
        EXPECT_LT(r, 20.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        lowestInRange = std::min(lowestInRange, r);
        highestInRange = std::max(highestInRange, r);
    }
    // 200 draws cover most of each range.
    EXPECT_LT(lowest, -0.8f);
    // Each of these four bounds cuts off the outer tenth of a range. With even draws the chance
    // that 200 of them all miss one such tenth is 0.9^200, below one in a billion, so the test
    // does not fail by luck.
    EXPECT_GT(highest, 0.8f);
    EXPECT_LT(lowestInRange, 11.0f);
    EXPECT_GT(highestInRange, 19.0f);
    Vector3d a, b;
    Vector3d_Random(&a);
    Vector3d_Random(&b);
    // Guards against one draw being reused for all three components, and then against two calls
    // giving the same vector.
    EXPECT_FALSE(a.x == a.y && a.y == a.z);
    EXPECT_FALSE(a.x == b.x && a.y == b.y && a.z == b.z);
}

TEST(Vector, BasicOperations) {
    Vector3d a{1, 2, 3}, b{4, 5, 6}, out;
    ExpectVec({5, 7, 9}, *Vector3d_Add(&out, &a, &b));
    ExpectVec({3, 3, 3}, *Vector3d_Sub(&out, &b, &a));
    ExpectVec({2, 4, 6}, *Vector3d_Scale(&out, &a, 2));
    EXPECT_FLOAT_EQ(32, Vector3d_Dot(&a, &b));
    // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3. Swapping the operands would
    // flip every sign.
    ExpectVec({-3, 6, -3}, *Vector3d_Cross(&out, &a, &b));
    ExpectVec({2.5f, 3.5f, 4.5f}, *Vector3d_Lerp(&out, &a, &b, 0.5f));
    EXPECT_FLOAT_EQ(14, Vector3d_LengthSquared(&a));
    EXPECT_FLOAT_EQ(std::sqrt(27.0f), Vector3d_Distance(&a, &b));
    // The output may be the same object as an input.
    Vector3d alias = a;
    ExpectVec({5, 7, 9}, *Vector3d_Add(&alias, &alias, &b));

    Vector3d v{3, 0, 4};
    ExpectVec({0.6f, 0, 0.8f}, *Vector3d_Normalize(&v));
    Vector3d zero{0, 0, 0};
    // A zero vector has no direction and must come back as zero; dividing by its length would give
    // NaN, which fails EXPECT_NEAR.
    ExpectVec({0, 0, 0}, *Vector3d_Normalize(&zero));

    Vector3d p0{0, 0, 0}, p1{1, 0, 0}, p2{1, 0, 1};
    // The normal follows the corner order: (p1 - p0) x (p2 - p0) = (1, 0, 0) x (1, 0, 1) = (0, -1,
    // 0).
    ExpectVec({0, -1, 0}, *Vector3d_TriangleNormal(&out, &p0, &p1, &p2));
    Vector3d x{1, 0, 0}, yAxis{0, 2, 0};
    // The axis has length 2 on purpose: it must not stretch the result. The turn runs opposite to
    // the right-hand rule, so +x goes to +z about +y, not to -z.
    ExpectVec({0, 0, 1}, *Vector3d_RotateAxisAngle(&out, &x, &yAxis, kPi / 2));
}

TEST(Vector, ClosestPointOnSegment) {
    // The cases cover both clamped ends, the inside of the segment, and a segment whose ends
    // coincide, where there is no direction to project on. In the last one the projection falls at
    // 10 / 10.001, about 0.9999 of the way, which is still short of b.
    struct Case {
        const char* what;
        Vector3d p, a, b;
        f32 distance;
        Vector3d nearest;
    } const cases[] = {
        {"before a", {-3, 4, 0}, {0, 0, 0}, {10, 0, 0}, 5, {0, 0, 0}},
        {"beyond b", {13, 0, 4}, {0, 0, 0}, {10, 0, 0}, 5, {10, 0, 0}},
        {"beside the middle", {4, 3, 0}, {0, 0, 0}, {10, 0, 0}, 3, {4, 0, 0}},
        {"on the segment", {2, 2, 2}, {0, 0, 0}, {4, 4, 4}, 0, {2, 2, 2}},
        {"at a", {1, 1, 1}, {1, 1, 1}, {5, 1, 1}, 0, {1, 1, 1}},
        {"zero-length segment", {1, 4, 5}, {1, 1, 1}, {1, 1, 1}, 5, {1, 1, 1}},
        {"almost square to the end", {10, 1000, 0}, {0, 0, 0}, {10.001f, 0, 0}, 1000, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from a value that no case expects exposes a call that leaves the nearest point
        // unwritten.
        Vector3d out{-99, -99, -99};
        f32 d = Vector3d_ClosestPointOnSegment(&c.p, &c.a, &c.b, &out);
        EXPECT_NEAR(c.distance, d, 1e-3f);
        EXPECT_NEAR(c.nearest.x, out.x, 1e-3f);
        EXPECT_NEAR(c.nearest.y, out.y, 1e-3f);
        EXPECT_NEAR(c.nearest.z, out.z, 1e-3f);
        // The distance-only call must agree with the one that also gives the point.
        EXPECT_NEAR(c.distance, Vector3d_DistanceToSegment(&c.p, &c.a, &c.b), 1e-3f);
    }
}

TEST(Vector, LineParamHeadingAndAngleFromUp) {
    Vector3d p{5, 1, 0}, q{1, 0, 0}, d{2, 0, 0}, zero{0, 0, 0};
    // The parameter counts in lengths of d: (p - q) . d / (d . d) = 8 / 4 = 2. A zero direction
    // would divide by zero, so it yields -1 instead.
    EXPECT_FLOAT_EQ(2.0f, Vector3d_ClosestLineParam(&p, &q, &d));
    EXPECT_FLOAT_EQ(-1.0f, Vector3d_ClosestLineParam(&p, &q, &zero));

    // Heading runs from +z toward +x in the range from 0 to just under a full turn. Height plays
    // no part, so (1, 5, 1) gives a quarter of pi, and a vector with no direction gives 0.
    struct Heading {
        Vector3d v;
        f32 angle;
    } const headings[] = {{{0, 0, 1}, 0},          {{1, 0, 0}, kPi / 2},      {{0, 0, -1}, kPi},
                          {{-1, 0, 0}, 3 * kPi / 2}, {{1, 5, 1}, kPi / 4},      {{1, 0, -1}, 3 * kPi / 4},
                          {{-1, 0, -1}, 5 * kPi / 4}, {{-1, 0, 1}, 7 * kPi / 4}, {{0, 0, 0}, 0}};
    for (const Heading& h : headings) EXPECT_NEAR(h.angle, Vector3d_Heading(&h.v), 1e-5f);

    // The angle is the arc cosine of y as given, without normalizing: 0.5 gives pi / 3 although
    // the vector points straight up. A y of 1.5 lies outside the arc cosine's domain and must be
    // clamped to 1, giving 0.
    struct FromUp {
        Vector3d v;
        f32 angle;
    } const fromUp[] = {{{0, 1, 0}, 0}, {{0, -1, 0}, kPi}, {{1, 0, 0}, kPi / 2}, {{0, 0.5f, 0}, kPi / 3},
                        {{0, 1.5f, 0}, 0}};
    for (const FromUp& f : fromUp) EXPECT_NEAR(f.angle, Vector3d_AngleFromUp(&f.v), 1e-5f);
}

TEST(Matrix, MultiplyAndTransformApplyTheLeftFirst) {
    Vector3d zAxis{0, 0, 1}, t{10, 0, 0};
    Matrix4 rotate, translate, both;
    Matrix4_FromAxisAngle(&rotate, &zAxis, kPi / 2, nullptr);
    Matrix4_FromAxisAngle(&translate, &zAxis, 0, &t);
    // Turning first takes (1, 0, 0) to (0, -1, 0), and the shift then gives (10, -1, 0). In the
    // other order below, the point moves to (11, 0, 0) and turns to (0, -11, 0).
    Matrix4_Multiply(&both, &rotate, &translate);
    Vector3d p{1, 0, 0}, out;
    ExpectVec({10, -1, 0}, *Matrix4_TransformPoint(&out, &p, &both));
    Matrix4_Multiply(&both, &translate, &rotate);
    ExpectVec({0, -11, 0}, *Matrix4_TransformPoint(&out, &p, &both));

    Matrix4 projective = Identity();
    // Column 3 feeds w, and the transform divides by it: x = 3 makes w = 4, so x comes out as 3 /
    // 4.
    projective.m[0][3] = 1.0f;  // w = x + 1
    ExpectVec({0.75f, 0, 0}, *Matrix4_TransformPoint(&out, &(p = {3, 0, 0}), &projective));
}

TEST(Matrix, Inverses) {
    Matrix4 scaled = Identity();
    // On x this maps x to 2x + 2, so the inverse is x / 2 - 1. The other axes are chosen to give
    // -1 in the translation row too.
    scaled.m[0][0] = 2, scaled.m[1][1] = 4, scaled.m[2][2] = 8;
    scaled.m[3][0] = 2, scaled.m[3][1] = 4, scaled.m[3][2] = 8;
    Matrix4 expected = Identity();
    expected.m[0][0] = 0.5f, expected.m[1][1] = 0.25f, expected.m[2][2] = 0.125f;
    expected.m[3][0] = -1, expected.m[3][1] = -1, expected.m[3][2] = -1;
    Matrix4 out;
    ExpectMatrix(expected, *Matrix4_InvertAffine(&out, &scaled));
    ExpectMatrix(expected, *Matrix4_Invert(&out, &scaled));

    Vector3d axis{1, 2, 3}, t{4, -5, 6};
    Matrix4 m, inv, product;
    Matrix4_FromAxisAngle(&m, &axis, 0.7f, &t);
    Matrix4_Multiply(&product, &m, Matrix4_InvertAffine(&inv, &m));
    ExpectMatrix(Identity(), product);

    // The last column is not 0, 0, 0, 1, so this matrix needs the full inverse; its determinant is
    // 38.
    Matrix4 general = {{{2, 0, 1, 1}, {1, 3, 0, 0}, {0, 1, 4, 0}, {1, 0, 0, 2}}};
    Matrix4_Multiply(&product, &general, Matrix4_Invert(&inv, &general));
    ExpectMatrix(Identity(), product);

    Matrix4 diagonal = {{{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 4}}};
    // Each diagonal entry is the product of the other three, as 2 * 3 * 4 = 24 in the first.
    // Adjugate takes its source first and its output second, the reverse of the inverse calls.
    Matrix4 adjugate = {{{24, 0, 0, 0}, {0, 12, 0, 0}, {0, 0, 8, 0}, {0, 0, 0, 6}}};
    ExpectMatrix(adjugate, *Matrix4_Adjugate(&diagonal, &out));

    Matrix4 singular = Identity();
    // A zeroed row makes the determinant 0, and both inverses then answer with the identity
    // instead of infinities.
    singular.m[1][1] = 0;
    ExpectMatrix(Identity(), *Matrix4_InvertAffine(&out, &singular));
    ExpectMatrix(Identity(), *Matrix4_Invert(&out, &singular));
}

TEST(Matrix, BuildersAndAxes) {
    // The at and up vectors are deliberately not unit length, so the builder must normalize them.
    // Rows are right, up, at and position, with right = up x at = (0, 1, 0) x (1, 0, 0) = (0, 0,
    // -1).
    Vector3d pos{1, 2, 3}, at{5, 0, 0}, up{0, 3, 0};
    Matrix4 m;
    Matrix4_FromAtUp(&m, &pos, &at, &up);
    Matrix4 expected = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 2, 3, 1}}};
    ExpectMatrix(expected, m);
    Vector3d right{0, 0, -1}, unitAt{1, 0, 0}, unitUp{0, 1, 0};
    Matrix4 axes;
    // The arguments go at, right, up, position, which is not the order of the rows.
    ExpectMatrix(expected, *Matrix4_FromAxes(&axes, &unitAt, &right, &unitUp, &pos));
    ExpectVec({0, 1, 0}, *Matrix4_GetUp(&m));
    ExpectVec({1, 0, 0}, *Matrix4_GetAt(&m));

    Matrix4 scaled = Identity();
    // Both axes come back at unit length with their sign kept: the at row (0, 0, -2) gives (0, 0,
    // -1).
    scaled.m[1][1] = 3, scaled.m[2][2] = -2;
    Vector3d gotAt, gotUp;
    Matrix4_GetAtUp(&scaled, &gotAt, &gotUp);
    ExpectVec({0, 0, -1}, gotAt);
    ExpectVec({0, 1, 0}, gotUp);
    // Either axis may be left out; here a null at must be tolerated.
    Matrix4_GetAtUp(&scaled, nullptr, &gotUp);
}

TEST(Matrix, ToQuaternion) {
    Vector3d xAxis{1, 0, 0}, yAxis{0, 1, 0};
    // Shared scratch for the table: each row copies its matrix before the next call overwrites m,
    // since braced initializers are evaluated left to right.
    Matrix4 m;
    // Quaternions are stored x, y, z, w. The quarter turn has sin(pi / 4) = 0.7071068 with a minus
    // sign, so the sign convention is checked too. At a half turn w is 0, so the other components
    // cannot be found by dividing by it.
    struct Case {
        const char* what;
        Matrix4 m;
        f32 q[4];
    } const cases[] = {
        {"identity", Identity(), {0, 0, 0, 1}},
        {"quarter turn about y", *Matrix4_FromAxisAngle(&m, &yAxis, kPi / 2, nullptr), {0, -0.7071068f, 0, 0.7071068f}},
        {"half turn about x", *Matrix4_FromAxisAngle(&m, &xAxis, kPi, nullptr), {1, 0, 0, 0}},
        {"half turn about y", *Matrix4_FromAxisAngle(&m, &yAxis, kPi, nullptr), {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f32 q[4];
        Matrix4_ToQuaternion(q, &c.m);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(c.q[i], q[i], 1e-5f) << i;
    }
}

}  // namespace
