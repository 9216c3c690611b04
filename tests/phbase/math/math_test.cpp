/*
 * Checks the physics math in two ways: within tolerances, by laws such as an inverse times its
 * original giving the identity, and bit for bit, against scalar versions written out here. Random
 * supplies seeded rotations, vectors and transforms to both. In most calls the output is the first
 * argument, so a.mul(out, b) fills out from a and b. The random loops that check HasFailure stop
 * at the first bad round, which keeps one fault from flooding the log.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "phbase/math/lanes.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/quaternion.h"
#include "phbase/math/sqrttables.h"
#include "phbase/math/transform.h"
#include "phbase/math/transformlanes.h"

namespace {

constexpr f32 kPi = 3.14159265f;

// The seed is fixed and each test makes its own Random, so adding draws to one test does not
// change the inputs of another.
struct Random {
    std::mt19937 engine{20021015u};
    f32 uniform(f32 lo, f32 hi) { return std::uniform_real_distribution<f32>(lo, hi)(engine); }
    Quaternion unitQuaternion() {
        // A quaternion close to zero would lose its direction to rounding when normalised, so it
        // is drawn again. The second draw sets w to 1, which makes the squared length at least 1
        // and ends the loop.
        Quaternion q(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        while (q.lengthSquared() < 0.01f) q = Quaternion(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), 1.0f);
        q.normalize();
        return q;
    }
    Vector4 vector(f32 range) { return Vector4(uniform(-range, range), uniform(-range, range), uniform(-range, range)); }
    Transform transform() {
        Transform t;
        t.setRotation(unitQuaternion());
        t.setTranslation(vector(100.0f));
        return t;
    }
};

void expectSameRotation(const Quaternion& a, const Quaternion& b, f32 tol) {
    // q and -q are the same rotation.
    const f32 sign = (a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z) < 0.0f ? -1.0f : 1.0f;
    // For b = -a the dot product is -1 for unit quaternions, so sign turns b back into a before
    // the elements are compared.
    EXPECT_NEAR(a.w, sign * b.w, tol);
    EXPECT_NEAR(a.x, sign * b.x, tol);
    EXPECT_NEAR(a.y, sign * b.y, tol);
    EXPECT_NEAR(a.z, sign * b.z, tol);
}

void expectIdentity(const Transform& t, f32 tol) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(t.rotationAt(r, c), r == c ? 1.0f : 0.0f, tol);
        // Translations here reach 100 on each axis, so their rounding error is larger than that of
        // rotation elements near 1. A tolerance of 2e-6 becomes 2e-4.
        EXPECT_NEAR(t.translation[r], 0.0f, tol * 100.0f);
    }
}

void expectMatrixNear(const Matrix3& a, const Matrix3& b, f32 tol) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.at(r, c), b.at(r, c), tol) << "element " << r << "," << c;
}

TEST(PhysicsMath, QuaternionMatrixRoundTripsOverRandomRotations) {
    Random rnd;
    for (int i = 0; i < 2000; ++i) {
        const Quaternion q = rnd.unitQuaternion();
        Matrix3 m;
        m.setFromQuaternion(q);
        Matrix3 mt = m, product;
        mt.transpose();
        // The transpose of a rotation is its inverse, so this product must be the identity. A
        // reflection would pass that check too, which is why the determinant must also be +1.
        mt.mul(product, m);
        expectMatrixNear(product, kIdentityMatrix3, 2e-6f);
        EXPECT_NEAR(m.determinant(), 1.0f, 2e-6f);

        Quaternion back;
        back.setFromMatrix3(m);
        expectSameRotation(back, q, 2e-6f);

        Transform t = kIdentityTransform;
        t.setRotation(q);
        Quaternion fromTransform;
        fromTransform.setFromRotation(t);
        expectSameRotation(fromTransform, q, 2e-6f);

        // The quaternion's own rotation agrees with the matrix.
        const Vector4 v = rnd.vector(10.0f);
        const Vector4 a = m.transform(v), b = q.rotate(v);
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
        if (HasFailure()) return;
    }
}

TEST(PhysicsMath, QuaternionFromMatrixTakesEachBranch) {
    struct Case {
        const char* name;
        Matrix3 m;
        Quaternion expected;
    };
    // Each Vector4 is a column. The identity has trace 3, but every half turn has trace -1, which
    // makes w zero, so the conversion must start from the largest diagonal element instead. In the
    // tied case x is the root of (1 + 0 - 0 + 1) / 4, or 0.7071.
    const Case cases[] = {
        {"identity", kIdentityMatrix3, {1, 0, 0, 0}},
        {"180 about x", {{Vector4(1, 0, 0), Vector4(0, -1, 0), Vector4(0, 0, -1)}}, {0, 1, 0, 0}},
        {"180 about y", {{Vector4(-1, 0, 0), Vector4(0, 1, 0), Vector4(0, 0, -1)}}, {0, 0, 1, 0}},
        {"180 about z", {{Vector4(-1, 0, 0), Vector4(0, -1, 0), Vector4(0, 0, 1)}}, {0, 0, 0, 1}},
        // Half turn about (1, 1, 0)/sqrt2: the x and y diagonals tie, x is taken.
        {"180 about xy", {{Vector4(0, 1, 0), Vector4(1, 0, 0), Vector4(0, 0, -1)}}, {0, 0.70710678f, 0.70710678f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion q;
        q.setFromMatrix3(c.m);
        // The elements are compared directly, not through expectSameRotation, so the sign of the
        // result is fixed as well.
        EXPECT_NEAR(q.w, c.expected.w, 1e-6f);
        EXPECT_NEAR(q.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(q.z, c.expected.z, 1e-6f);
    }
    Matrix3 m;
    m.setFromQuaternion(kIdentityQuaternion);
    expectMatrixNear(m, kIdentityMatrix3, 0.0f);
}

TEST(PhysicsMath, QuaternionRelativeRotationAngleAndAxis) {
    Random rnd;
    for (int i = 0; i < 500; ++i) {
        const Quaternion a = rnd.unitQuaternion(), b = rnd.unitQuaternion();
        Quaternion self;
        // mul multiplies by the inverse of its second operand, unlike product, so a against itself
        // leaves no rotation and a against the identity leaves a unchanged to the bit.
        a.mul(self, a);
        expectSameRotation(self, kIdentityQuaternion, 1e-6f);
        Quaternion same;
        a.mul(same, kIdentityQuaternion);
        EXPECT_EQ(same.w, a.w);
        EXPECT_EQ(same.x, a.x);
        // mul gives the rotation d with d b = a.
        Quaternion d;
        a.mul(d, b);
        expectSameRotation(Quaternion::product(d, b), a, 2e-6f);
    }
    // A quarter turn about z.
    const f32 h = 0.70710678f;
    // Both cos and sin of 45 degrees are 0.7071, and the angle is twice the half angle: 2 * 45 =
    // 90 degrees.
    const Quaternion q(h, 0, 0, h);
    EXPECT_NEAR(q.getAngle(), kPi / 2, 1e-6f);
    Vector4 axis;
    q.getAxis(axis);
    EXPECT_NEAR(axis.z, 1.0f, 1e-6f);
    // The same rotation written with w < 0 has the same angle and axis.
    const Quaternion negated(-h, 0, 0, -h);
    // Taken as it stands, w = -0.7071 would give 270 degrees about -z. The angle and the axis must
    // flip together to give 90 degrees about +z.
    EXPECT_NEAR(negated.getAngle(), kPi / 2, 1e-6f);
    negated.getAxis(axis);
    EXPECT_NEAR(axis.z, 1.0f, 1e-6f);
}

TEST(PhysicsMath, TransformInversesOverRandomPlacements) {
    Random rnd;
    for (int i = 0; i < 2000; ++i) {
        const Transform t = rnd.transform();
        Transform inv, product;
        t.getInverse(inv);
        inv.mul(product, t);
        expectIdentity(product, 2e-6f);
        // The inverse is checked from both sides, since the translation goes through different
        // arithmetic in each order.
        t.mul(product, inv);
        expectIdentity(product, 2e-6f);

        Transform inPlace = t;
        inPlace.invert();
        // The in-place form must give the same rotation exactly, so no tolerance is used.
        for (int k = 0; k < 9; ++k) EXPECT_EQ(inPlace.rotation[k], inv.rotation[k]);

        // A point through the transform and back.
        const Vector4 p = rnd.vector(50.0f);
        Vector4 q;
        t.transformPoint(q, p);
        inv.transformPointInPlace(q);
        EXPECT_NEAR(q.x, p.x, 1e-4f);
        EXPECT_NEAR(q.y, p.y, 1e-4f);
        EXPECT_NEAR(q.z, p.z, 1e-4f);

        // Composition applies the right-hand side first.
        const Transform u = rnd.transform();
        Transform tu;
        t.mul(tu, u);
        Vector4 a, b;
        u.transformPoint(a, p);
        t.transformPointInPlace(a);
        tu.transformPoint(b, p);
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
        if (HasFailure()) return;
    }
}

// The product and the inverse worked out a column at a time with the
// scalar rotateVector and transformPoint, as the lanes must reproduce them.
Transform scalarProduct(const Transform& a, const Transform& b) {
    Transform out;
    for (int c = 0; c < 3; ++c) {
        Vector4 column;
        // Column c of the product is a's rotation applied to column c of b. The translation is b's
        // translation taken through the whole of a, because a(b(p)) = Ra Rb p + Ra tb + ta.
        a.rotateVector(column, Vector4(b.rotationAt(0, c), b.rotationAt(1, c), b.rotationAt(2, c)));
        for (int r = 0; r < 3; ++r) out.rotationAt(r, c) = column[r];
    }
    Vector4 t;
    a.transformPoint(t, b.getTranslation());
    out.setTranslation(t);
    return out;
}

Transform scalarInverse(const Transform& a) {
    Transform out;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out.rotationAt(r, c) = a.rotationAt(c, r);
    Vector4 t;
    out.rotateVector(t, a.getTranslation());
    // The sign is changed after the rotation, not before: a sum that cancels to +0 then becomes
    // -0, and the memcmp against this result sees the difference.
    out.setTranslation(-t);
    return out;
}

TEST(PhysicsMath, TransformProductsAndInversesHoldTheBitsOfTheScalarForms) {
    Random rnd;
    for (int i = 0; i < 500; ++i) {
        const Transform a = rnd.transform(), b = rnd.transform(), c = rnd.transform();
        // Rounded products are not associative, so the grouping (a b) c must match the
        // left-to-right order of the lane expression.
        const Transform expected = scalarProduct(scalarProduct(a, b), c);
        const TransformLanes product = TransformLanes(a) * TransformLanes(b) * TransformLanes(c);
        const PointBlock rows = product.rotationRows();
        const Lanes rowLanes[3] = {rows.x, rows.y, rows.z};
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(std::bit_cast<u32>(rowLanes[r][col]), std::bit_cast<u32>(expected.rotationAt(r, col)));
            EXPECT_EQ(std::bit_cast<u32>(product.translation()[r]), std::bit_cast<u32>(expected.translation[r]));
        }
        // Through Transform's own operations, stored back to twelve floats.
        Transform viaMul, inverse;
        a.mul(viaMul, b);
        // The output is also the left operand, so mul must have read all it needs from it before
        // it writes.
        viaMul.mul(viaMul, c);
        EXPECT_EQ(std::memcmp(&viaMul, &expected, sizeof viaMul), 0);
        a.getInverse(inverse);
        const Transform expectedInverse = scalarInverse(a);
        EXPECT_EQ(std::memcmp(&inverse, &expectedInverse, sizeof inverse), 0);
        if (HasFailure()) return;
    }
}

// The quaternion product, normalisation and rotation matrix and the matrix
// inverse written out one element at a time: the lane forms must hold the
// same bits, since the bodies' placements are made of them.
Quaternion scalarProduct(const Quaternion& a, const Quaternion& b) {
    // The terms are added from left to right in this order. Regrouping them can change the last
    // bit and break the comparison.
    return Quaternion(a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                      a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w);
}

Quaternion scalarNormalized(const Quaternion& q) {
    // One reciprocal and four multiplications round differently from four divisions, so the form
    // matters here as much as the formula.
    const f32 inv = 1.0f / std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return Quaternion(q.w * inv, q.x * inv, q.y * inv, q.z * inv);
}

Matrix3 scalarRotation(const Quaternion& q) {
    const f32 x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    Matrix3 m;
    // For a quarter turn about z, w = z = 0.7071, so z * z2 and w * z2 are both 1 and this column
    // is (0, 1, 0): x is carried to y.
    m.col[0].set(1.0f - (q.y * y2 + q.z * z2), q.x * y2 + q.w * z2, q.x * z2 - q.w * y2);
    m.col[1].set(q.x * y2 - q.w * z2, 1.0f - (q.x * x2 + q.z * z2), q.y * z2 + q.w * x2);
    m.col[2].set(q.x * z2 + q.w * y2, q.y * z2 - q.w * x2, 1.0f - (q.x * x2 + q.y * y2));
    return m;
}

Matrix3 scalarInverse(const Matrix3& m) {
    // The rows of the inverse are cross products of the columns, divided by the determinant. For a
    // diagonal of 2, 4, 5, r0 is (20, 0, 0), the determinant is 2 * 20 = 40 and the first element
    // is 20 / 40 = 0.5.
    const Vector4 r0 = cross(m.col[1], m.col[2]), r1 = cross(m.col[2], m.col[0]), r2 = cross(m.col[0], m.col[1]);
    const f32 inv = 1.0f / dot(m.col[0], r0);
    Matrix3 out;
    // r0 to r2 are rows while Matrix3 stores columns, so each output column gathers one component
    // from all three.
    out.col[0].set(r0.x * inv, r1.x * inv, r2.x * inv);
    out.col[1].set(r0.y * inv, r1.y * inv, r2.y * inv);
    out.col[2].set(r0.z * inv, r1.z * inv, r2.z * inv);
    return out;
}

void expectSameBits(const Quaternion& a, const Quaternion& b) {
    // Comparing floats with == would let +0 pass for -0 and would fail a NaN against itself, so
    // the raw bits are compared.
    EXPECT_EQ(std::bit_cast<u32>(a.w), std::bit_cast<u32>(b.w));
    EXPECT_EQ(std::bit_cast<u32>(a.x), std::bit_cast<u32>(b.x));
    EXPECT_EQ(std::bit_cast<u32>(a.y), std::bit_cast<u32>(b.y));
    EXPECT_EQ(std::bit_cast<u32>(a.z), std::bit_cast<u32>(b.z));
}

void expectSameBits(const Matrix3& a, const Matrix3& b) {
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(std::bit_cast<u32>(a.at(r, c)), std::bit_cast<u32>(b.at(r, c))) << "element " << r << "," << c;
}

TEST(PhysicsMath, QuaternionAndMatrixOperationsHoldTheBitsOfTheScalarForms) {
    Random rnd;
    // Zeros of both signs and the spin of a body at rest among random ones.
    std::vector<std::pair<Quaternion, Quaternion>> cases = {
        {kIdentityQuaternion, kIdentityQuaternion},
        {Quaternion(0.0f, 0.0f, 0.0f, 0.0f), rnd.unitQuaternion()},
        {Quaternion(-0.0f, 0.0f, -0.0f, 0.0f), Quaternion(0.0f, -0.0f, 1.0f, -0.0f)},
        {Quaternion(0.0f, 2.0f, -3.0f, 0.5f), kIdentityQuaternion},
    };
    for (int i = 0; i < 500; ++i) {
        const Vector4 spin = rnd.vector(10.0f);
        cases.push_back({Quaternion(0.0f, spin.x, spin.y, spin.z), rnd.unitQuaternion()});
        cases.push_back({rnd.unitQuaternion(), rnd.unitQuaternion()});
    }
    for (const auto& [a, b] : cases) {
        expectSameBits(Quaternion::product(a, b), scalarProduct(a, b));
        const Quaternion sum(a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z);
        // A pair that cancels to zero has no direction, and normalising it would divide by zero.
        if (sum.lengthSquared() > 0.0f) {
            Quaternion normalized = sum;
            normalized.normalize();
            expectSameBits(normalized, scalarNormalized(sum));
        }
        Matrix3 rotation;
        rotation.setFromQuaternion(b);
        expectSameBits(rotation, scalarRotation(b));
        Transform t = rnd.transform();
        const Vector4 translation = t.getTranslation();
        t.setRotation(b);
        Matrix3 fromTransform;
        t.getRotation(fromTransform);
        expectSameBits(fromTransform, rotation);
        // Setting the rotation must leave the three translation words untouched, down to the bit.
        EXPECT_EQ(std::memcmp(t.translation, &translation.x, sizeof t.translation), 0);
        if (HasFailure()) return;
    }
    for (int i = 0; i < 500; ++i) {
        Matrix3 m;
        for (int c = 0; c < 3; ++c) m.col[c] = rnd.vector(5.0f);
        Matrix3 inverse;
        // No matrix is skipped for a small determinant here, since both forms do the same
        // arithmetic and must agree even where the inverse is inaccurate.
        m.getInverse(inverse);
        expectSameBits(inverse, scalarInverse(m));
        if (HasFailure()) return;
    }
}

TEST(PhysicsMath, TransformLeavesTheFourthWordOfItsOutput) {
    Transform t = kIdentityTransform;
    t.translation[0] = 1.0f;
    // The 7 in the output and the 9 in the input are markers: w must keep the 7, neither cleared
    // nor copied from the input. For x, 1 + 1 gives 2.
    Vector4 out(0, 0, 0, 7.0f);
    t.transformPoint(out, Vector4(1, 2, 3, 9.0f));
    EXPECT_EQ(out.x, 2.0f);
    EXPECT_EQ(out.w, 7.0f);
    Matrix3 m;
    m.col[0].w = 5.0f;
    m.setIdentity();
    EXPECT_EQ(m.col[0].w, 5.0f);
    Matrix3 inverse;
    inverse.col[1].w = 6.0f;
    m.getInverse(inverse);
    EXPECT_EQ(inverse.col[1].w, 6.0f);
    expectMatrixNear(inverse, kIdentityMatrix3, 0.0f);
    Matrix3 r;
    t.getRotation(r);
    expectMatrixNear(r, kIdentityMatrix3, 0.0f);
}

TEST(PhysicsMath, MatrixInverseAndCrossProduct) {
    Random rnd;
    for (int i = 0; i < 500; ++i) {
        Matrix3 m;
        for (int c = 0; c < 3; ++c) m.col[c] = rnd.vector(5.0f);
        // Rounding error in the inverse grows as the determinant shrinks, so nearly singular
        // matrices would miss the tolerance without being wrong.
        if (std::fabs(m.determinant()) < 0.5f) continue;
        Matrix3 inv, product;
        m.getInverse(inv);
        m.mul(product, inv);
        expectMatrixNear(product, kIdentityMatrix3, 1e-4f);
        Matrix3 copy = m;
        copy.invert();
        expectMatrixNear(copy, inv, 0.0f);

        const Vector4 v = rnd.vector(3.0f), w = rnd.vector(3.0f);
        Matrix3 cp;
        // The matrix stands for v on the left: applied to w it gives v x w, and swapping the two
        // would change the sign.
        cp.setCrossProduct(v);
        const Vector4 a = cp.transform(w), b = cross(v, w);
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
    }
    Matrix3 singular = kZeroMatrix3, out;
    singular.getInverse(out);
    // A zero determinant makes the reciprocal infinite, and zero times infinity is NaN. getInverse
    // gives no other sign of failure here, so a caller has to check for it.
    EXPECT_FALSE(std::isfinite(out.at(0, 0)));
}

TEST(PhysicsMath, SymmetricDiagonalisation) {
    Matrix3 diag;
    diag.setDiagonal(3.0f, 1.0f, 2.0f);
    ASSERT_TRUE(diag.diagonalizeSymmetric(20));
    // The matrix is replaced by its eigenvectors, not by the eigenvalues. Already diagonal input
    // gives the identity, so 3, 1, 2 are not sorted.
    expectMatrixNear(diag, kIdentityMatrix3, 0.0f);

    Random rnd;
    for (int i = 0; i < 500; ++i) {
        // A = R D R^T with known eigenvalues.
        Matrix3 r, d, a, tmp, rt;
        r.setFromQuaternion(rnd.unitQuaternion());
        d.setDiagonal(rnd.uniform(0.1f, 4.0f), rnd.uniform(0.1f, 4.0f), rnd.uniform(0.1f, 4.0f));
        rt = r;
        rt.transpose();
        r.mul(tmp, d);
        tmp.mul(a, rt);
        for (int c = 0; c < 3; ++c)
            for (int k = c + 1; k < 3; ++k) a.at(c, k) = a.at(k, c);

        // The call overwrites its matrix, so it works on a copy and a stays available for the
        // check of V^T A V.
        Matrix3 v = a;
        ASSERT_TRUE(v.diagonalizeSymmetric(20));
        // V is orthonormal and V^T A V is diagonal.
        Matrix3 vt = v, check, vtv;
        vt.transpose();
        vt.mul(vtv, v);
        expectMatrixNear(vtv, kIdentityMatrix3, 1e-5f);
        vt.mul(tmp, a);
        tmp.mul(check, v);
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c) {
                if (row != c) {
                    EXPECT_NEAR(check.at(row, c), 0.0f, 1e-4f);
                }
            }
        if (HasFailure()) return;
    }

    // Off-diagonal entries whose squares underflow.
    for (const f32 tiny : {1e-30f, 1e-40f, -1e-25f}) {
        SCOPED_TRACE(tiny);
        Matrix3 nearlyDiagonal;
        nearlyDiagonal.setDiagonal(3.0f, 1.0f, 2.0f);
        // Both mirrored entries are set to keep the matrix symmetric. The square of 1e-30 is
        // 1e-60, far below the smallest f32 of about 1.4e-45, so it becomes zero, and a division
        // by it would show up in the isfinite check below.
        nearlyDiagonal.at(0, 2) = nearlyDiagonal.at(2, 0) = tiny;
        Matrix3 v = nearlyDiagonal;
        ASSERT_TRUE(v.diagonalizeSymmetric(20));
        // The eigenvectors are the axes, in some order: V^T A V holds 3, 1, 2.
        Matrix3 vt = v, tmp, check;
        vt.transpose();
        vt.mul(tmp, nearlyDiagonal);
        tmp.mul(check, v);
        std::vector<f32> values;
        for (int row = 0; row < 3; ++row) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_TRUE(std::isfinite(v.at(row, c)));
                if (row != c) {
                    EXPECT_NEAR(check.at(row, c), 0.0f, 1e-6f);
                }
            }
            values.push_back(check.at(row, row));
        }
        // The order of the eigenvectors is left open, so the values are sorted before they are
        // compared with 1, 2, 3.
        std::sort(values.begin(), values.end());
        EXPECT_NEAR(values[0], 1.0f, 1e-6f);
        EXPECT_NEAR(values[1], 2.0f, 1e-6f);
        EXPECT_NEAR(values[2], 3.0f, 1e-6f);
    }

    Matrix3 coupled;
    coupled.setDiagonal(1.0f, 2.0f, 3.0f);
    coupled.at(0, 1) = coupled.at(1, 0) = 0.5f;
    // The argument limits the work allowed. With none allowed and 0.5 still off the diagonal, the
    // call must report failure.
    EXPECT_FALSE(coupled.diagonalizeSymmetric(0));
}

TEST(PhysicsMath, SquareRootTables) {
    const u32* inv = SqrtTables::inverseSqrt();
    const u32* root = SqrtTables::sqrt();
    // A second call must return the same table, so the pointers are compared and not the contents.
    EXPECT_EQ(inv, SqrtTables::inverseSqrt());
    EXPECT_EQ(inv[512], kSqrtTableMask);
    EXPECT_EQ(root[512], kSqrtTableMask);
    // The samples fit steps of 1/1024 from 0.5 in the first half and 1/512 from 1.0 in the second:
    // entry 256 is 0.5 + 256/1024 = 0.75 and entry 1023 is 1 + 511/512.
    struct Case {
        int index;
        f32 x;
    };
    // Entry 0 is 0.5, entry 256 is 0.75, entry 768 is 1.5.
    for (const Case c : {Case{0, 0.5f}, Case{256, 0.75f}, Case{768, 1.5f}, Case{1023, 1.998046875f}}) {
        SCOPED_TRACE(c.index);
        // The table keeps only the bits under the mask, so the library's result is cut the same
        // way, without rounding.
        EXPECT_EQ(root[c.index], std::bit_cast<u32>(std::sqrt(c.x)) & kSqrtTableMask);
        EXPECT_EQ(inv[c.index], std::bit_cast<u32>(1.0f / std::sqrt(c.x)) & kSqrtTableMask);
    }
}

// Every pattern of four masks: lane k of the answer holds exactly where all
// four lanes of mask k hold, whatever the other masks hold.
TEST(PhysicsMath, AllOfEachAnswersForEachMaskAlone) {
    // Bit k of the argument sets lane k, and a lane that holds is -1, with all its bits set.
    auto mask = [](u32 bits) {
        return LaneMask{bits & 1 ? -1 : 0, bits & 2 ? -1 : 0, bits & 4 ? -1 : 0, bits & 8 ? -1 : 0};
    };
    for (u32 patterns = 0; patterns < (1u << 16); ++patterns) {
        // Each mask takes four bits of the pattern. For 0x00F7 mask 0 is 7 and lacks lane 3, mask
        // 1 is 15 and the others are 0, so only lane 1 of the answer is -1.
        const u32 bits[4] = {patterns & 15, (patterns >> 4) & 15, (patterns >> 8) & 15, patterns >> 12};
        const LaneMask all = allOfEach(mask(bits[0]), mask(bits[1]), mask(bits[2]), mask(bits[3]));
        for (int k = 0; k < 4; ++k) ASSERT_EQ(all[k], bits[k] == 15 ? -1 : 0) << patterns << " lane " << k;
    }
}

}  // namespace
